-- unfold_test.lua TEX_DIR TABLES_DIR: the line rewrite of hanfold-unfold.lua
-- under plain texlua, case by case: each case gives options, the input lines
-- and what each r:line call and then r:finish return (false for nil).
local tex_dir, tables_dir = arg[1], arg[2]
package.path = tex_dir .. "/?.lua;" .. tables_dir .. "/?.lua;" .. package.path
local unfold = require("hanfold-unfold")

local U = utf8.char
local F = U(0xFFFD)
local cases = {
    -- Shift_JIS pairs come first, whatever their second byte.
    { {}, { "\131\92 \131\123 \131\125" }, { "ソ ボ マ" } },
    { {}, { "\131\92hg{han}" }, { "ソhg{han}" } },
    { {}, { "\129\65\129\66\129\74\129\75\129\76\129\90\129\91" }, { "，．”。＇○―" } },
    { {}, { "\129\64x\133\64y\129" }, { "　x" .. F .. "@y" .. F } },
    -- A lead that makes no pair stands alone: the byte after it is read afresh.
    { {}, { "a\255b \129\48 \253\\hg{han} \253[k]", "\129", "x\129" }, { "a" .. F .. "b " .. F .. "0 " .. F .. "한 " .. F .. "ㄱ", F, "x" .. F } },
    { {}, { "\\hg{ha\133}n}" }, { "\\hg{ha" .. F .. "}n}" } },
    -- Hangul groups.
    { {}, { "\\hg{hangyr} abc \\hg{Dom}" }, { "한글 abc 똠" } },
    { {}, { "\\hg{geur} \\hg{} \\hg{ha n} \\hg{han" }, { false }, "\\hg{geur} \\hg{} \\hg{ha n} \\hg{han" },
    { {}, { "\\hg{\131\125}" }, { "\\hg{マ}" } },
    { {}, { "a \\hg{han", "  gyr} b" }, { false, "a 한글 b" } },
    { {}, { "\\hg{han", "", "gyr}" }, { false, "\\hg{han\n", "gyr}" } },
    { {}, { "\\hg{han", "gy", "r} \\hg{ha" }, { false, false, false }, "한글 \\hg{ha" },
    -- Markers.
    { {}, { "[0xcaa1][0xc7ff][0xCAA1][0x80]" }, { "伽[0xc7ff][0xCAA1][0x80]" } },
    { {}, { "[U+00E9][U+1F600][U+D800][U+110000][U+E9][U+00e9]" },
      { "é" .. U(0x1F600) .. "[U+D800][U+110000][U+E9][U+00e9]" } },
    { { markers = "keep" }, { "[0xcaa1][U+00E9]" }, { "[0xcaa1][U+00E9]" } },
    -- Jamo, longest match first.
    { {}, { "[k][kk][k'] <a><ae><  ><[a-rae]-a-i><[a-rae]-a>" },
      { "ㄱㄲㅋ ㅏㅐ" .. U(0x3164) .. "ㆎㆍ" } },
    { { jamo = "brackets" }, { "[k]<a>" }, { "[k]<a>" } },
    -- LaTeX's optional arguments stay.
    { {}, { "\\begin{figure}[h] \\\\[2pt] \\item[a] \\item [x]" },
      { "\\begin{figure}[h] \\\\[2pt] \\item[a] \\item [x]" } },
    { {}, { "\\hg{han}[k]\\hg{gyr} [k][n] [0xcaa1][k] \131\93[k] (x) [h]" },
      { "한ㄱ글 ㄱㄴ 伽ㄱ ゾㄱ (x) ㅎ" } },
    { {}, { "\\[x] \\foo{x}[h] x]  [t]" }, { "\\[x] \\foo{x}[h] x]  [t]" } },
    -- One line end, as a blank, keeps the chance; an empty line ends it.
    { {}, { "\\item", "  [n]", "\\item", "", "[n]" }, { "\\item", "  [n]", "\\item", "", "ㄴ" } },
    { {}, { "x\\", "", "[n]", "\\\\", " ", "[n]" }, { "x\\", "", "[n]", "\\\\", " ", "ㄴ" } },
    -- TeX of the package's own, where plain text cannot stand.
    { { plain = false }, { "[U+005C][U+F900]\\hg{geur}" },
      { "\\hanfoldchar{92}\\hanfoldactual{F900}{" .. U(0xF900) .. "}\\hanfoldkept{5C68677B676575727D}" } },
    { { plain = false }, { "a \\hg{x\131\92", "", "b" }, { false, "a \\hanfoldkept{5C68677B78E382BD0A}", "b" } },
    -- Code keeps its transliterations and markers (the package's TeX output, or verbatim = true).
    { { plain = false }, { "\\verb|a [k]\\hg{han}\131\92 [0xcaa1]| [k] \\url{x/[k]/{\\hg{han}}} [k]" },
      { "\\verb|a [k]한ソ [0xcaa1]| ㄱ \\url{x/[k]/{한}} ㄱ" } },
    { { verbatim = true }, { "\\begin{verbatim} [k]", "<a> \\hg{xyz} [U+00E9]", "x\\end{verbatim} [n]<a>" },
      { "\\begin{verbatim} [k]", "<a> \\hg{xyz} [U+00E9]", "x\\end{verbatim} ㄴㅏ" } },
    { { verbatim = true }, { "\\begin{lstlisting}<a>\\end{lstlisting}<a> \\begin{Verbatim*}", "<a>", "\\end{Verbatim*}" },
      { "\\begin{lstlisting}<a>\\end{lstlisting}ㅏ \\begin{Verbatim*}", "<a>", "\\end{Verbatim*}" } },
    { { verbatim = true }, { "\\DefineVerbatimEnvironment{Code}{Verbatim}{}", "\\begin{Code}", "<a>", "\\end{Code}",
                            "\\lstnewenvironment{Listing}{}{}\\begin{Listing}<a>" },
      { "\\DefineVerbatimEnvironment{Code}{Verbatim}{}", "\\begin{Code}", "<a>", "\\end{Code}",
        "\\lstnewenvironment{Listing}{}{}\\begin{Listing}<a>" } },
    -- After a "%" they begin nothing; \verb without its delimiter neither.
    { { verbatim = true }, { "% \\begin{verbatim} \\verb|<a>|", "<a> \\%\\verb|<a>| \\verb", "<a>" },
      { "% \\begin{verbatim} \\verb|ㅏ|", "ㅏ \\%\\verb|<a>| \\verb", "ㅏ" } },
    { { verbatim = false, plain = false }, { "\\verb|<a>|" }, { "\\verb|ㅏ|" } },
}

local failures = 0
for number, case in ipairs(cases) do
    local options, lines, want, want_finish = case[1], case[2], case[3], case[4] or false
    local r = unfold.new(options)
    local got = {}
    for k, line in ipairs(lines) do
        got[k] = r:line(line) or false
    end
    local finish = r:finish() or false
    for k = 1, #want do
        if got[k] ~= want[k] then
            failures = failures + 1
            print(("case %d, line %d: %q, not %q"):format(number, k, tostring(got[k]), tostring(want[k])))
        end
    end
    if finish ~= want_finish then
        failures = failures + 1
        print(("case %d, finish: %q, not %q"):format(number, tostring(finish), tostring(want_finish)))
    end
end
if pcall(unfold.new, { jamo = "letter" }) then
    failures = failures + 1
    print("jamo=letter was taken")
end
print(failures == 0 and ("all " .. #cases .. " cases passed") or (failures .. " failures"))
os.exit(failures == 0 and 0 or 1)
