#pragma once

#include <optional>
#include <string>
#include <vector>

// The open and save dialogs of the main form, and the busy cursor while a file is read or
// written. The controller asks; the form's widget side answers. File and folder names are in
// the file system's encoding (UTF-8 here); the filter is overlay text, as
// "Data files (*.icf)|*.icf|All files (*.*)|*.*".
class cmcFileDialogs {
public:
    struct Request {
        std::string folder;           // where the dialog starts
        std::string fileName;         // the proposed name (save only)
        std::string defaultExtension; // added to a typed name without one
        std::string filter;
    };

    virtual ~cmcFileDialogs() = default;

    // The chosen file with its full path, or nothing when the user cancels. Open offers only
    // existing files; save asks before it lets the user pick one that exists.
    [[nodiscard]] virtual std::optional<std::string> AskOpenFile(const Request& request) = 0;
    [[nodiscard]] virtual std::optional<std::string> AskSaveFile(const Request& request) = 0;
    // Open offering several existing files at once; none when the user cancels.
    [[nodiscard]] virtual std::vector<std::string> AskOpenFiles(const Request& request)
    {
        std::optional<std::string> file = AskOpenFile(request);
        return file ? std::vector<std::string>{*file} : std::vector<std::string>{};
    }
    virtual void SetBusy(bool busy) = 0;
};
