#pragma once

class indEnviron;

// The settings of the running program: a plain pointer to an object that the program (or a
// test) owns; nobody else deletes it.
indEnviron& Environ();
void SetEnviron(indEnviron* environ);
