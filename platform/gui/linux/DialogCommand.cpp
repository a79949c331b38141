/*
 * Builds an argument vector, one element per argument, in one of two layouts chosen by the
 * program's base name; the file types become one joined filter string in the first and an option
 * each in the second.
 */
#include "platform/gui/linux/DialogCommand.h"

#include <cctype>

namespace gui {
namespace {

// Looks only at what follows the last slash: "/usr/bin/kdialog" and "kdialog" match, while
// "kdialog5" does not and gets zenity's arguments.
bool isKdialog(const std::string& program) {
    const std::size_t slash = program.rfind('/');
    return program.substr(slash == std::string::npos ? 0 : slash + 1) == "kdialog";
}

}  // namespace

std::vector<std::string> dialogCommand(const std::string& program, const FileSelectRequest& request) {
    std::vector<std::string> args{program};
    if (isKdialog(program)) {
        std::string filters;
        for (const auto& type : request.types) {
            std::string patterns;
            for (const std::string& extension : type.extensions) patterns += (patterns.empty() ? "*." : " *.") + extension;
            filters += type.name + " (" + patterns + ")\n";
        }
        filters += "All files (*)";
        // Start folder and filter are positional here, so an empty path has to become "." or the
        // filter would slide into its place.
        args.insert(args.end(), {request.save ? "--getsavefilename" : "--getopenfilename", "--title", request.title,
                                 request.initialPath.empty() ? "." : request.initialPath, filters});
        return args;
    }
    args.push_back("--file-selection");
    if (request.save) args.insert(args.end(), {"--save", "--confirm-overwrite"});
    args.push_back("--title=" + request.title);
    for (const auto& type : request.types) {
        std::string filter = "--file-filter=" + type.name + " |";
        for (const std::string& extension : type.extensions) {
            // Each extension is listed in two spellings: "wav" gives " *.wav *.WAV".
            std::string upper = extension;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            filter += " *." + extension + " *." + upper;
        }
        args.push_back(filter);
    }
    args.push_back("--file-filter=All files | *");
    // The trailing slash makes zenity open the folder itself instead of preselecting it in its
    // parent.
    if (!request.initialPath.empty()) args.push_back("--filename=" + request.initialPath + "/");
    return args;
}

}  // namespace gui
