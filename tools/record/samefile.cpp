/*
 * Tells whether two paths name one file: by the file system when both exist, otherwise by
 * comparing the resolved paths as text.
 */
#include "tools/record/samefile.h"

#include <filesystem>

namespace fs = std::filesystem;

bool samefile(const std::string& a, const std::string& b) {
    std::error_code code;
    if (fs::exists(a, code) && fs::exists(b, code)) {
        bool same = fs::equivalent(a, b, code);
        if (!code) return same;
    }
    // The part that exists is resolved and the rest only tidied, so a file not yet created can be
    // compared.
    auto resolved = [](const std::string& path) {
        std::error_code code;
        fs::path full = fs::weakly_canonical(fs::absolute(path, code), code);
        return code ? path : full.string();
    };
    std::string ca = resolved(a), cb = resolved(b);
#ifdef _WIN32
    for (std::string* s : {&ca, &cb})
        for (char& c : *s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
#endif
    return ca == cb;
}
