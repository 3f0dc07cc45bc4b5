#pragma once

class indEnviron;
class indMain;

// The settings and the receiver's main object of the running program. They are plain
// pointers to objects that the program (or a test) owns; nobody else deletes them.
indEnviron& Environ();
void SetEnviron(indEnviron* environ);
indMain& Main();
void SetMain(indMain* main);
