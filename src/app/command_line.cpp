// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/command_line.h"

#include "app/version.h"

#include <cstdio>
#include <cstring>

namespace pelmik
{

namespace
{

// Records in one pass over the arguments which answers are wanted and prints only after it, so a
// refused argument wins over a valid one before it. The result tells the caller whether to end
// with that exit code or, on nullopt, to go on. Output goes through C stdio alone.
const char help[] = "Использование: pelmik [--help | --version]\n"
                    "\n"
                    "Pelmik проверяет, какие адреса сайтов из списка есть в индексе поисковой\n"
                    "службы, и помечает остальные как «битые». Вся работа идёт в окне программы:\n"
                    "других аргументов она не принимает и настроек между запусками не хранит.\n"
                    "\n"
                    "  --help     показать эту справку и выйти\n"
                    "  --version  показать версию и выйти\n"
                    "\n"
                    "Руководство: man pelmik. README.md лежит в исходных текстах программы,\n"
                    "а в установленном пакете — в /usr/share/doc/pelmik/.\n";

const char version[] = "Pelmik " PELMIK_VERSION "\n";

// The name the program was started by, as the error line's prefix.
const char *programName(const char *argv0)
{
    // A process can be started with no arguments at all, and strrchr() must not get a null
    // pointer.
    if (!argv0 || !*argv0)
        return "pelmik";
    const char *slash = std::strrchr(argv0, '/');
    // "/usr/bin/pelmik" gives "pelmik"; the result points into argv0 and is no copy.
    return slash ? slash + 1 : argv0;
}

} // namespace

std::optional<int> answerCommandLine(int argc, char **argv)
{
    bool wantHelp = false;
    bool wantVersion = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            wantHelp = true;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            wantVersion = true;
        } else {
            std::fprintf(stderr, "%s: неизвестный аргумент «%s» (справка: pelmik --help)\n",
                         programName(argc > 0 ? argv[0] : nullptr), argv[i]);
            // "--help --foo" ends here with 2 and nothing on the standard output.
            return 2;
        }
    }
    // With both options given, in either order, the help is printed.
    if (wantHelp)
        std::fputs(help, stdout);
    else if (wantVersion)
        std::fputs(version, stdout);
    else
        return std::nullopt;
    // A full disk or a closed pipe: the answer did not arrive.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

} // namespace pelmik
