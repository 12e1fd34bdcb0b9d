-- SPDX-License-Identifier: MIT
-- random_tarnel.lua SEED PIECES: a random text of Tarnel pieces on standard
-- output: groups (sound, broken over lines, unclosed), pairs (cut by line
-- ends too), markers, transliterations, markup and blanks, in any order.
local seed, count = tonumber(arg[1]), tonumber(arg[2])
math.randomseed(seed)
local pieces = {
    "\\hg{", "}", "han", "gyr", "Dom", "k'a", "x", "\\hg{han}", "\\hg{hangyr}", "\\hg{}",
    "[k]", "[kk]", "[n]", "[t']", "<a>", "<ae>", "<[a-rae]-a>", "[", "]", "<", ">",
    "[0xcaa1]", "[0xa1a2]", "[0xc7ff]", "[0x80]", "[0xCAA1]", "[U+00E9]", "[U+1F600]",
    "[U+D800]", "[U+110000]", "[U+0E9]",
    "\\item", "\\\\", "\\[", "\\,", "\\begin{figure}", "\\foo", "\\", "{", "[h]", "[2pt]",
    " ", "  ", "\t", "\r", "\n", "\n", "\n\n", " \n ",
    "\129\64", "\129\154", "\130\160", "\131\92", "\131\125", "\136\159", "\133\64", "\129",
    "a", "b ", ".", "%", "1",
}
local out = {}
for n = 1, count do
    out[n] = pieces[math.random(#pieces)]
end
io.write(table.concat(out))
