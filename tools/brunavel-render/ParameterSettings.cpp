/*
 * Expands the settings into (index, value) pairs in the order given, so a later setting of the
 * same parameter comes after an earlier one; the caller's list is replaced only once all have
 * resolved.
 */
#include "tools/brunavel-render/ParameterSettings.h"

namespace {

std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    // Without this an all-blank string would make substr throw, since `first` would be npos.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool resolveSettings(const std::vector<ParameterSetting>& settings, const std::vector<std::string>& names,
                     std::vector<std::pair<int, float>>& out, std::string& error) {
    std::vector<std::pair<int, float>> result;
    for (const ParameterSetting& s : settings) {
        if (s.byIndex) {
            // The upper bound is enough here: parseSetting turns negative indices away.
            if (s.index >= int(names.size())) {
                error = "--set " + s.target + ": no such parameter (indices 0 to " +
                        std::to_string(names.size() - 1) + ")";
                return false;
            }
            result.emplace_back(s.index, s.value);
            continue;
        }
        const size_t before = result.size();
        const std::string wanted = trimmed(s.target);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == s.target || trimmed(names[i]) == wanted) result.emplace_back(int(i), s.value);
        if (result.size() == before) {
            error = "--set " + s.target + ": the plug-in has no parameter of that name";
            return false;
        }
    }
    out = std::move(result);
    return true;
}
