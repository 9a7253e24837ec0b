// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtime/random.h"

namespace pelmik
{

quint32 RandomGenerator::draw(quint32 bound)
{
    m_state = m_state * 134775813u + 1u;
    return quint32((quint64(bound) * quint64(m_state)) >> 32);
}

RandomGenerator &programRandom()
{
    static RandomGenerator generator;
    return generator;
}

} // namespace pelmik
