// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Leaks one allocation on purpose. It is built only with the sanitizers and
// run with the suites' own suppression file, and the test expects it to
// fail: if the leak is not reported, that file has a line that hides every
// leak there is, and a green sanitizer run would prove nothing.
#include <cstdlib>

namespace
{
void *volatile held = nullptr;

[[gnu::noinline]] void leakOneAllocation()
{
    held = std::malloc(48);
}

[[gnu::noinline]] void forgetIt()
{
    held = nullptr;
}
} // namespace

int main()
{
    leakOneAllocation();
    forgetIt();
    return 0;
}
