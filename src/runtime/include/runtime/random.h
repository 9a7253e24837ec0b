// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The run-time library's pseudo-random generator: a 32-bit linear congruential
// state, 0 at program start and never seeded, so every run of the program draws
// the same sequence of extra delays.
#pragma once

#include <QtGlobal>

namespace pelmik
{

class RandomGenerator
{
public:
    // 0 <= result < bound for bound > 0; 0 for bound 0. The state advances once
    // per draw whatever the bound.
    quint32 draw(quint32 bound);

    quint32 state() const { return m_state; }
    void setState(quint32 state) { m_state = state; }

private:
    quint32 m_state = 0;
};

// The generator shared by the whole program.
RandomGenerator &programRandom();

} // namespace pelmik
