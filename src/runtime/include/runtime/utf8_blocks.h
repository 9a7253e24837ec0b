// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// UTF-8 judged a block of 32 bytes at a time. Qt's own check
// (QByteArrayView::isValidUtf8) decodes one character after another, about
// 2 ns a byte of non-Latin text: a 20 MB entry took three frames before its
// address could even be counted. A block is judged at once, from its bytes and
// the three before it, in the compiler's vector types: the same code builds
// for every processor, and a function marked PELMIK_VECTOR_CLONES also gets a
// copy for processors with 256-bit registers, chosen when the program starts.
//
// The rule is Qt's: no overlong forms (C0, C1, E0 below A0, F0 below 90), no
// surrogates (ED A0 and above), nothing past U+10FFFF (F4 90 and above, F5 to
// FF), every lead followed by exactly its continuation bytes, none cut off at
// the end. Noncharacters are valid.
#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <cstring>

// Sanitizers are left with the one portable copy: their start-up and the
// choice between copies are best kept apart.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__clang__)
#define PELMIK_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PELMIK_VECTOR_CLONES
#endif

namespace pelmik::utf8_blocks
{

inline constexpr qsizetype BlockSize = 32;
using Block = unsigned char __attribute__((vector_size(BlockSize)));

// Blocks are passed by reference only: a vector passed by value would depend
// on the registers of the copy it is compiled into.
[[gnu::always_inline]] inline void load(Block &block, const unsigned char *at)
{
    std::memcpy(&block, at, sizeof block);
}

[[gnu::always_inline]] inline bool any(const Block &block)
{
    std::uint64_t words[BlockSize / 8];
    std::memcpy(words, &block, sizeof words);
    std::uint64_t all = 0;
    for (std::uint64_t w : words)
        all |= w;
    return all != 0;
}

// Sets to 0xFF in faults each byte of the block at `at` that breaks the rule:
// at[-3] .. at[BlockSize - 1] are read, and a byte read there must lie in the
// bytes or be ASCII.
[[gnu::always_inline]] inline void addFaults(Block &faults, const Block &c, const unsigned char *at)
{
    Block p1, p2, p3;
    load(p1, at - 1);
    load(p2, at - 2);
    load(p3, at - 3);
    // A byte continues a sequence exactly when one of the three before it
    // asks for it; a byte asked for twice shows as a fault at the first lead
    // that the other one's continuation hit.
    const Block continuation = Block((c & 0xC0) == 0x80);
    const Block asked = Block(p1 >= 0xC0) | Block(p2 >= 0xE0) | Block(p3 >= 0xF0);
    const Block neverValid = Block((c & 0xFE) == 0xC0) | Block(c >= 0xF5);
    const Block belowA0 = Block(c < 0xA0);
    const Block below90 = Block(c < 0x90);
    const Block outOfRange = (Block(p1 == 0xE0) & belowA0) | (Block(p1 == 0xED) & ~belowA0) |
                             (Block(p1 == 0xF0) & below90) | (Block(p1 == 0xF4) & ~below90);
    faults |= (continuation ^ asked) | neverValid | outOfRange;
}

// Calls step(c, at, real) for each block of the bytes in order, with c the
// block's bytes, at where they lie (at[-3] readable, as addFaults() wants),
// and real the bytes of the block that are the caller's: BlockSize except for
// the last call, which always comes and holds what is left (possibly nothing)
// followed by zeros, so that a sequence cut off at the end shows as a fault.
// step returns false to stop.
template <typename Step>
[[gnu::always_inline]] inline void forEachBlock(QByteArrayView bytes, Step step)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    Block c;
    qsizetype at = 0;
    if (size >= BlockSize) {
        // The first block looks back on ASCII.
        unsigned char first[3 + BlockSize] = {};
        std::memcpy(first + 3, data, BlockSize);
        load(c, first + 3);
        if (!step(c, first + 3, BlockSize))
            return;
        for (at = BlockSize; at + BlockSize <= size; at += BlockSize) {
            load(c, data + at);
            if (!step(c, data + at, BlockSize))
                return;
        }
    }
    unsigned char last[3 + BlockSize] = {};
    const qsizetype back = qMin<qsizetype>(at, 3);
    if (size > 0)
        std::memcpy(last + 3 - back, data + at - back, size_t(size - at + back));
    load(c, last + 3);
    step(c, last + 3, size - at);
}

} // namespace pelmik::utf8_blocks
