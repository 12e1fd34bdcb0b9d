-- hanfold.lua: typesets hanfold's output with real Hangul on LuaLaTeX.
--
-- The lines of a file registered as hanfold output are rewritten before TeX
-- reads them: each Shift_JIS pair becomes the KS character it stands for, in
-- UTF-8 (a pair's second byte can be a backslash or a brace, so this must
-- come before TeX sees the line), and each \hg{...} group becomes its
-- syllables. Files that are not registered, such as .aux and .toc, are left
-- alone.
local tables = require("hanfold-tables")

local M = {}

-- ---- Syllable codes -------------------------------------------------------

local initial_index, medial_index, final_index = {}, {}, {}
for i, letters in ipairs(tables.initial_letters) do initial_index[letters] = i - 1 end
for i, letters in ipairs(tables.medial_letters) do medial_index[letters] = i - 1 end
for i, letters in ipairs(tables.final_letters) do final_index[letters] = i - 1 end

local function is_vowel(c)
    return c == "a" or c == "e" or c == "i" or c == "o" or c == "u" or c == "y"
end

-- The syllables of codes written back to back, as UTF-8, or nil when the text
-- is no such codes. Each maximal run of vowel letters is a medial; a run of
-- consonant letters between two of them is the earlier syllable's final and
-- then one letter, the later syllable's initial; a run at the end is a final.
function M.syllables(codes)
    local runs = {}
    local at, n = 1, #codes
    while at <= n do
        local vowel = is_vowel(codes:sub(at, at))
        local stop = at
        while stop + 1 <= n and is_vowel(codes:sub(stop + 1, stop + 1)) == vowel do
            stop = stop + 1
        end
        runs[#runs + 1] = { vowel = vowel, text = codes:sub(at, stop) }
        at = stop + 1
    end
    if #runs < 2 or runs[1].vowel then return nil end
    local out = {}
    local initial = runs[1].text
    local k = 2
    while k <= #runs do
        local medial = runs[k].text
        local rest = runs[k + 1] and runs[k + 1].text or ""
        local final, next_initial = rest, nil
        if runs[k + 2] then -- more syllables follow: the last letter starts the next
            final, next_initial = rest:sub(1, -2), rest:sub(-1)
        end
        local i, m, f = initial_index[initial], medial_index[medial], final_index[final]
        if not (i and m and f) then return nil end
        out[#out + 1] = utf8.char(0xAC00 + (i * 21 + m) * 28 + f)
        initial = next_initial
        k = k + 2
    end
    return table.concat(out)
end

-- ---- Lines of hanfold output ----------------------------------------------

-- Jamo transliterations with an apostrophe, which TeX's ligatures would turn
-- into a closing quote: written with \hanfoldapostrophe instead.
local apostrophe_jamo = {}
for _, value in ipairs(tables.jamo_values) do
    if value:find("'", 1, true) then
        apostrophe_jamo[#apostrophe_jamo + 1] = value
    end
end
table.sort(apostrophe_jamo, function(a, b) return #a > #b end)

local replacement = utf8.char(0xFFFD)

function M.convert_line(line)
    if not line:find("[\\\128-\255%[<]") then return nil end
    local out = {}
    local at, n = 1, #line
    while at <= n do
        local byte = line:byte(at)
        if byte >= 0x80 then
            local scalar = tables.sjis[byte * 256 + (line:byte(at + 1) or 0)]
            out[#out + 1] = scalar and utf8.char(scalar) or replacement
            at = at + 2
        elseif byte == 0x5C then -- a backslash
            if line:sub(at, at + 1) == "\\\\" then
                out[#out + 1] = "\\\\"
                at = at + 2
            elseif line:sub(at, at + 3) == "\\hg{" then
                local close = line:find("}", at + 4, true)
                local text = close and M.syllables(line:sub(at + 4, close - 1))
                if text then
                    out[#out + 1] = text
                    at = close + 1
                else
                    out[#out + 1] = "\\"
                    at = at + 1
                end
            else
                out[#out + 1] = "\\"
                at = at + 1
            end
        else
            local done = false
            if byte == 0x5B or byte == 0x3C then -- "[" or "<": a jamo?
                for _, value in ipairs(apostrophe_jamo) do
                    if line:sub(at, at + #value - 1) == value then
                        out[#out + 1] = value:gsub("'", "\\hanfoldapostrophe{}")
                        at = at + #value
                        done = true
                        break
                    end
                end
            end
            if not done then
                local stop = line:find("[\\\128-\255%[<]", at + 1) or n + 1
                out[#out + 1] = line:sub(at, stop - 1)
                at = stop
            end
        end
    end
    return table.concat(out)
end

-- ---- Which files are hanfold output ---------------------------------------

local registered = {}
local claimed_from = nil -- the file that asked for a claim, while one is open

-- The next file other than the current one that TeX reads a line from is
-- hanfold output: the file that \hanfoldinput opens.
function M.claim_next_file() claimed_from = status.filename end
function M.cancel_claim() claimed_from = nil end

-- The file being read is hanfold output from its next line on (the option
-- main, once this package has been read).
function M.register_current_file() registered[status.filename] = true end

local function read_line(line)
    local name = status.filename
    if claimed_from and name ~= claimed_from then
        registered[name] = true
        claimed_from = nil
    end
    if registered[name] then
        return M.convert_line(line)
    end
end

-- ---- Line breaking --------------------------------------------------------

local glyph_id = node.id("glyph")

local function is_wide(c)
    return (c >= 0x1100 and c <= 0x11FF) or (c >= 0x2E80 and c <= 0x9FFF) or
           (c >= 0xAC00 and c <= 0xD7A3) or (c >= 0xF900 and c <= 0xFAFF) or
           (c >= 0xFE30 and c <= 0xFE4F) or (c >= 0xFF00 and c <= 0xFFEF)
end

local closing, opening = {}, {}
for _, c in utf8.codes("、。，．・：；？！゛゜ー’”）〕］｝〉》」』】〟ぁぃぅぇぉっゃゅょァィゥェォッャュョ") do
    closing[c] = true
end
for _, c in utf8.codes("‘“（〔［｛〈《「『【〝") do opening[c] = true end

-- Between two wide characters, a small penalty and a little stretch let a
-- line break where a line needs it, but never before closing or after
-- opening punctuation. Glyph subtypes change once luaotfload has run, so
-- glyphs are told by their id alone.
local function break_between_wide(head)
    local n = head
    while n do
        local following = n.next
        if n.id == glyph_id and following and following.id == glyph_id and is_wide(n.char) and
           is_wide(following.char) and not closing[following.char] and not opening[n.char] then
            local penalty = node.new("penalty")
            penalty.penalty = 50
            local glue = node.new("glue")
            node.setglue(glue, 0, tex.sp("0.4pt"), 0, 0, 0)
            head = node.insert_after(head, n, penalty)
            head = node.insert_after(head, penalty, glue)
        end
        n = following
    end
    return head
end

-- ---- Setting up -------------------------------------------------------------

function M.setup()
    luatexbase.add_to_callback("process_input_buffer", read_line, "hanfold.read_line")
    luatexbase.add_to_callback("pre_linebreak_filter", break_between_wide, "hanfold.breaks")
    -- Hangul, kana and full-width characters are letters to LuaLaTeX and
    -- would join a control word written just before them.
    for _, range in ipairs({ { 0x1100, 0x11FF }, { 0x3000, 0x30FF }, { 0x3130, 0x318F },
                             { 0xAC00, 0xD7A3 }, { 0xFF00, 0xFFEF } }) do
        for c = range[1], range[2] do tex.setcatcode("global", c, 12) end
    end
end

return M
