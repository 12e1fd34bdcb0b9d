-- SPDX-License-Identifier: MIT
-- hanfold-unfold.lua: hanfold's output (Tarnel TeX) back to UTF-8 text, one
-- input line at a time. Plain Lua: it loads under texlua with nothing but
-- hanfold-tables.lua beside it, and touches no TeX state.
--
--   local unfold = require("hanfold-unfold")
--   local r = unfold.new{ jamo = "letters", markers = "convert", plain = true }
--   for line in io.lines() do            -- each line without its line end
--       local text = r:line(line)        -- nil: held, to be joined with the next
--       if text then io.write(text, "\n") end
--   end
--   local rest = r:finish()              -- nil when nothing is held
--   if rest then io.write(rest, "\n") end
--
-- Options (each may be left out; the first value is the default):
--   jamo    = "letters" | "brackets"  jamo transliterations become the jamo,
--                                     or stay as they are
--   markers = "convert" | "keep"      [0xhhhh] and [U+XXXX] become the
--                                     characters they name, or stay
--   plain   = true | false            true: the output is UTF-8 text and
--                                     nothing else; false: TeX of the package's
--                                     own is written where plain text cannot
--                                     stand (see "TeX output" below)
--   warn    = function(message)       called for each group kept as typed
--   verbatim = (not plain) | true | false  true: code is found and read as
--                                     code (see "Code" below); the package's
--                                     TeX output does so by default
--
-- How a line is read, left to right:
-- * A byte of 0x80 or more always begins a Shift_JIS pair with the byte after
--   it, before anything else is looked at (the second byte may be "\", "{"
--   or "}"). A pair that hanfold writes becomes the KS character it stands
--   for (the seven pairs that hanfold writes for another character on purpose
--   come back as that KS character). A lead that makes no pair the tables
--   have with the byte after it, or a high byte last on its line, becomes
--   U+FFFD alone, and the byte after it is read afresh: no ASCII byte, "\"
--   or line end is lost.
-- * "\hg{CODES}" becomes the syllables that CODES spell; CODES end at the
--   first "}" that is not a pair's second byte. A group whose CODES are no
--   run of syllable codes stays as typed: "\hg{" is written and reading goes
--   on after the "{". A group that its line does not close holds the line
--   (r:line returns nil), and the next line is joined to it after a line
--   feed; inside the group a line feed and the blanks around it count for
--   nothing. A blank line (nothing but spaces and tabs) ends the wait: the
--   group stays as typed, and the joined lines come back together, line
--   feeds and all. r:finish() gives back what is held at the end of the
--   input, read in the same way.
-- * "[0xhhhh]" (four lowercase hex digits) becomes the character that
--   KS C 5601 gives the code hhhh, when it gives one (8,227 codes), and stays
--   otherwise. "[U+XXXX]" (four to six uppercase hex digits) becomes that
--   scalar when it is a Unicode scalar value (no surrogate, at most 10FFFF),
--   and stays otherwise.
-- * At "[" or "<", the longest jamo transliteration that matches becomes
--   its compatibility jamo (jamo = "letters"), unless it comes right after
--   an ASCII letter or digit of the text (not of a control word or a pair),
--   as in "a[n]" or "x<o>y", or is a "<word>" whose "</word>" ends within
--   1024 bytes after it on its line. A "[" is LaTeX's optional
--   argument and is left as it is, when what comes before it, past any
--   spaces, tabs, carriage returns and at most one line end, is a control
--   sequence ("\" and letters, or "\" and one other character but "\";
--   a "\" last on its line takes that line end), or a "]" or "}" of
--   LaTeX's own. A second line end, an empty line, ends the chance. The "}" that ends a Hangul group read as syllables, the "]" of a
--   jamo transliteration or of a marker ("[0x" with two or four lowercase
--   hex digits, or "[U+" with four to six uppercase ones, "]"), and the
--   bytes of a Shift_JIS pair are not LaTeX's own. So "\hg{han}[k]\hg{gyr}"
--   is 한ㄱ글, while "\begin{figure}[h]", "\\[2pt]" and "\item[a]" stay.
--   Such a "[" is text all the same when a group, a transliteration or a
--   marker follows it directly ("\item [k]\hg{eun}" is "\item ㄱ은"), and
--   so is any "[" after "\\", which takes only a length.
--   A control symbol takes its character with it ("\[" is display
--   math, and its "[" begins no transliteration). Markers are read wherever
--   they stand; the rule is for jamo alone.
-- * Every other byte passes unchanged.
--
-- Code (verbatim = true): the text of the environments verbatim, verbatim*,
-- lstlisting, fancyvrb's Verbatim and its kin and any that
-- \DefineVerbatimEnvironment, \CustomVerbatimEnvironment or
-- \lstnewenvironment define, up to their \end, and the argument of \verb,
-- \Verb, \lstinline, \url and \path, keep their transliterations and
-- markers as typed: only pairs and Hangul groups closed on their line become
-- their characters, and a group that is no syllables stays as typed. Such
-- commands after a "%" of their line begin nothing.
--
-- TeX output (plain = false), for the package:
-- * A group kept as typed is "\hanfoldkept{HEX}", HEX the bytes of its text
--   as typed (with pairs and markers inside it read as above) in hex, so that
--   it holds no markup and survives moving arguments; an unclosed group takes
--   the rest of the text with it.
-- * A marker that names a character below U+00A0 is "\hanfoldchar{N}", N
--   its scalar in decimal, so that no marker turns into TeX markup.
-- * A character that a PDF reader would read back as another (a
--   compatibility ideograph as its unified form, the ohm sign as omega, Ĳ
--   and ĳ as two letters) is "\hanfoldactual{XXXX}{C}": C, with XXXX, its
--   scalar in hex, as the text to read back.
local tables = require("hanfold-tables")

local M = {}

local byte, sub, find, char = string.byte, string.sub, string.find, utf8.char

-- ---- Syllable codes -------------------------------------------------------

local initial_index, medial_index, final_index = {}, {}, {}
for i, letters in ipairs(tables.initial_letters) do initial_index[letters] = i - 1 end
for i, letters in ipairs(tables.medial_letters) do medial_index[letters] = i - 1 end
for i, letters in ipairs(tables.final_letters) do final_index[letters] = i - 1 end

local vowels = { [97] = true, [101] = true, [105] = true, [111] = true, [117] = true, [121] = true }

-- The syllables of codes written back to back, as UTF-8, or nil when the text
-- is no such codes. Each maximal run of vowel letters is a medial; a run of
-- consonant letters between two of them is the earlier syllable's final and
-- then one letter, the later syllable's initial; a run at the end is a final.
function M.syllables(codes)
    local runs = {}
    local at, n = 1, #codes
    while at <= n do
        local vowel = vowels[byte(codes, at)] or false
        local stop = at
        while stop < n and (vowels[byte(codes, stop + 1)] or false) == vowel do
            stop = stop + 1
        end
        runs[#runs + 1] = { vowel = vowel, text = sub(codes, at, stop) }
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
            final, next_initial = sub(rest, 1, -2), sub(rest, -1)
        end
        local i, m, f = initial_index[initial], medial_index[medial], final_index[final]
        if not (i and m and f) then return nil end
        out[#out + 1] = char(0xAC00 + (i * 21 + m) * 28 + f)
        initial = next_initial
        k = k + 2
    end
    return table.concat(out)
end

-- ---- Transliterations and markers -----------------------------------------

-- Jamo transliterations by their first byte, longest first; the jamo of the
-- n-th is U+3131 + n - 1, as KS C 5601 orders them.
local jamo_by_first = {}
for n, value in ipairs(tables.jamo_values) do
    local first = byte(value, 1)
    jamo_by_first[first] = jamo_by_first[first] or {}
    table.insert(jamo_by_first[first], { text = value, jamo = char(0x3130 + n) })
end
for _, list in pairs(jamo_by_first) do
    table.sort(list, function(a, b) return #a > #b end)
end

local replacement = char(0xFFFD)

local function read_back_as_other(scalar)
    return (scalar >= 0xF900 and scalar <= 0xFAFF) or scalar == 0x2126 or scalar == 0x132 or scalar == 0x133
end

-- The scalar that a marker at `at` names (or false when it names none) and
-- the marker's last index; nil when no marker begins there.
local function marker_at(s, at)
    local hex, stop = s:match("^%[0x([0-9a-f][0-9a-f][0-9a-f][0-9a-f])%]()", at)
    if hex then return tables.ks[tonumber(hex, 16)] or false, stop - 1 end
    stop = s:match("^%[0x[0-9a-f][0-9a-f]%]()", at)
    if stop then return false, stop - 1 end
    hex, stop = s:match("^%[U%+([0-9A-F]+)%]()", at)
    if hex and #hex >= 4 and #hex <= 6 then
        local scalar = tonumber(hex, 16)
        if scalar > 0x10FFFF or (scalar >= 0xD800 and scalar <= 0xDFFF) then
            return false, stop - 1
        end
        return scalar, stop - 1
    end
    return nil
end

-- Where the byte after the one at `at` is read: past a Shift_JIS pair, or
-- past a lead that makes none, which stands alone.
local function past(s, at)
    local b = byte(s, at)
    if b < 0x80 then return at + 1 end
    local second = byte(s, at + 1)
    return (second and tables.sjis[b * 256 + second]) and at + 2 or at + 1
end

-- The index of the "}" that closes a group whose codes begin at `at`, past
-- any Shift_JIS pair, or nil.
local function group_close(s, at)
    local n = #s
    while at <= n do
        if byte(s, at) == 125 then return at end
        at = past(s, at)
    end
    return nil
end

-- The text of the pair whose lead is at `at`, and where reading goes on.
local function pair_at(s, at)
    local second = byte(s, at + 1)
    if second == nil or second == 10 then return replacement, at + 1 end
    local scalar = tables.sjis[byte(s, at) * 256 + second]
    if scalar then return char(scalar), at + 2 end
    -- A bad lead stands alone: the byte after it is read afresh.
    return replacement, at + 1
end

-- ---- Code -------------------------------------------------------------------

local function is_letter(b)
    return (b >= 65 and b <= 90) or (b >= 97 and b <= 122)
end

-- Environments whose text is code, where transliterations and markers stay
-- as typed; a reader adds those that \DefineVerbatimEnvironment and the like
-- define.
local code_environments = {}
for _, name in ipairs({ "verbatim", "verbatim*", "Verbatim", "Verbatim*", "BVerbatim", "BVerbatim*",
                        "LVerbatim", "LVerbatim*", "SaveVerbatim", "VerbatimOut", "lstlisting" }) do
    code_environments[name] = true
end
local defining_code = { DefineVerbatimEnvironment = true, CustomVerbatimEnvironment = true,
                        lstnewenvironment = true }
-- Commands whose argument is code: between two of a delimiter, or in braces.
local delimited_code = { verb = true, Verb = true, lstinline = true }
local braced_code = { url = true, path = true }

-- Whether `at` stands in a comment: after a "%" of its line that no "\"
-- makes a character.
local function in_comment(s, at)
    local k = 1
    local line_start = s:sub(1, at - 1):match(".*\n()")
    if line_start then k = line_start end
    while k < at do
        local b = byte(s, k)
        if b == 37 then return true end
        k = b == 92 and k + 2 or past(s, k)
    end
    return false
end

-- Code text: pairs and Hangul groups closed on the line are their
-- characters; everything else stays as typed.
local function code_text(s)
    if not find(s, "[\128-\255\\]") then return s end
    local out = {}
    local at, n = 1, #s
    while at <= n do
        local b = byte(s, at)
        if b >= 0x80 then
            out[#out + 1], at = pair_at(s, at)
        elseif sub(s, at, at + 3) == "\\hg{" then
            local close = group_close(s, at + 4)
            local text = close and M.syllables(sub(s, at + 4, close - 1))
            if text then
                out[#out + 1] = text
                at = close + 1
            else
                out[#out + 1] = "\\hg{"
                at = at + 4
            end
        else
            local following = byte(s, at + 1)
            local stop = (find(s, "[\128-\255\\]", at + 1) or n + 1) - 1
            if b == 92 and following and following < 0x80 and not is_letter(following) then
                stop = at + 1 -- a control symbol, "\\" among them, is one piece
            end
            out[#out + 1] = sub(s, at, stop)
            at = stop + 1
        end
    end
    return table.concat(out)
end

-- ---- Reading ----------------------------------------------------------------

local Reader = {}
Reader.__index = Reader

local special = "[\128-\255\\%[<%]}\n]"

-- Where the argument of the code command `name`, after the control word that
-- ends before `from`, ends (its text written to out as code), or nil when
-- the command is none or its argument is not there. `\begin` of a code
-- environment makes the rest of the text code up to its `\end`, and of the
-- next lines too when it is not on this one.
function Reader:code_argument(s, name, from, out)
    local n = #s
    if name == "begin" then
        local environment, after = s:match("^{([^{}]*)}()", from)
        if not (environment and self.code_environments[environment]) or in_comment(s, from) then
            return nil
        end
        local stop = find(s, "\\end{" .. environment .. "}", after, true)
        out[#out + 1] = sub(s, from, after - 1)
        out[#out + 1] = code_text(sub(s, after, (stop or n + 1) - 1))
        if not stop then self.code_environment = environment end
        return stop or n + 1
    end
    if defining_code[name] then
        local environment = s:match("^%s*{([^{}]+)}", from)
        if environment and not in_comment(s, from) then self.code_environments[environment] = true end
        return nil
    end
    local braced = braced_code[name]
    if not (braced or delimited_code[name]) or in_comment(s, from) then return nil end
    local at = from
    if name ~= "lstinline" and byte(s, at) == 42 then at = at + 1 end -- "*"
    if name ~= "verb" and byte(s, at) == 91 then -- an optional argument
        local close = find(s, "]", at, true)
        if not close then return nil end
        at = close + 1
    end
    local delimiter = byte(s, at)
    if not delimiter or delimiter == 32 or delimiter >= 0x80 or is_letter(delimiter) then return nil end
    local stop
    if delimiter == 123 and (braced or name == "lstinline") then -- "{", up to its "}"
        local depth, k = 0, at
        while k <= n do
            local b = byte(s, k)
            if b == 123 then depth = depth + 1
            elseif b == 125 then
                depth = depth - 1
                if depth == 0 then stop = k break end
            end
            k = b == 92 and k + 2 or past(s, k)
        end
    else
        stop = find(s, char(delimiter), at + 1, true)
    end
    out[#out + 1] = sub(s, from, at)
    out[#out + 1] = code_text(sub(s, at + 1, (stop or n + 1) - 1))
    if stop then out[#out + 1] = sub(s, stop, stop) end
    return (stop or n) + 1
end

-- Whether a "[" is LaTeX's optional argument: false, or "markup" right after
-- a control sequence or a "]" or "}" of LaTeX's own and blanks, or
-- "line end" when one line end has come since; a second ends the chance, as
-- an empty line ends a paragraph. "control space" is a backslash last on its
-- line, which takes the line end itself.
local after_line_end = { markup = "line end", ["control space"] = "markup" }

-- How far past a "<word>" its "</word>" is looked for, as hanunfold does.
local closing_tag_reach = 1024

-- The jamo transliteration at `at`, or nil.
local function jamo_at(s, at)
    local list = jamo_by_first[byte(s, at)]
    if not list then return nil end
    for _, jamo in ipairs(list) do
        if sub(s, at, at + #jamo.text - 1) == jamo.text then return jamo end
    end
    return nil
end

-- Whether a Hangul group, a jamo transliteration or a marker begins at `at`.
local function construct_at(s, at)
    return sub(s, at, at + 3) == "\\hg{" or jamo_at(s, at) ~= nil or marker_at(s, at) ~= nil
end

-- Whether the "</word>" of the "<word>" that ends at `stop` follows on its
-- line, within the reach.
local function closed_on_its_line(s, text, stop)
    local rest = sub(s, stop + 1, stop + closing_tag_reach)
    rest = rest:match("^[^\n]*")
    return find(rest, "</" .. sub(text, 2, -2) .. ">", 1, true) ~= nil
end

local function is_letter_or_digit(b)
    return b and ((b >= 48 and b <= 57) or (b >= 65 and b <= 90) or (b >= 97 and b <= 122))
end

-- What the blanks, line ends and other plain bytes of run make of optional.
local function optional_after(run, optional)
    if not optional then return false end
    for at = 1, #run do
        local b = byte(run, at)
        if b == 10 then
            optional = after_line_end[optional] or false
            if not optional then return false end
        elseif b ~= 32 and b ~= 9 and b ~= 13 then
            return false
        end
    end
    return optional
end

-- The text s rewritten, or nil when a group is left open and may be held;
-- and whether a "[" after it would be an optional argument, from `optional`
-- before it.
function Reader:rewrite(s, may_hold, optional)
    optional = optional or false
    if not find(s, special) then return s, optional_after(s, optional) end
    local out = {}
    local at, n = 1, #s
    -- Whether the byte before is an ASCII letter or digit of the text.
    local word = false
    while at <= n do
        local b = byte(s, at)
        local word_before = word
        word = false
        if b >= 0x80 then
            out[#out + 1], at = pair_at(s, at)
            optional = false
        elseif b == 92 then -- a backslash
            if sub(s, at, at + 3) == "\\hg{" then
                local close = group_close(s, at + 4)
                if not close and may_hold then return nil end
                local text = close and M.syllables((sub(s, at + 4, close - 1):gsub("[ \t]*\n[ \t]*", "")))
                if text then
                    out[#out + 1] = text
                    at = close + 1
                    optional = false
                elseif self.plain then
                    out[#out + 1] = "\\hg{"
                    at = at + 4
                    optional = false
                else
                    local stop = close or n
                    local typed = "\\hg{" .. self.inner:rewrite(sub(s, at + 4, stop), false)
                    if self.warn then self.warn(typed) end
                    out[#out + 1] = "\\hanfoldkept{" .. typed:gsub(".", function(c)
                        return ("%02X"):format(byte(c))
                    end) .. "}"
                    at = stop + 1
                    optional = close ~= nil and "markup"
                end
            else
                local stop = at
                local following = byte(s, at + 1)
                if following and following < 0x80 then
                    stop = s:match("^[A-Za-z]+()", at + 1)
                    stop = stop and stop - 1 or at + 1
                end
                out[#out + 1] = sub(s, at, stop)
                local code_end = self.verbatim and stop > at and
                                     self:code_argument(s, sub(s, at + 1, stop), stop + 1, out)
                at = stop + 1
                -- Before a pair the backslash stands alone; the pair decides.
                -- "\\" takes only a length: a "[" after it is text.
                if code_end then
                    at = code_end
                    optional = false
                elseif following == nil then
                    optional = "control space"
                else
                    optional = following ~= 92 and "markup"
                end
            end
        elseif b == 91 or b == 60 then -- "[" or "<"
            local done = false
            if b == 91 then
                local scalar, stop = marker_at(s, at)
                if scalar ~= nil then
                    if scalar and self.convert_markers then
                        if self.plain then
                            out[#out + 1] = char(scalar)
                        elseif scalar < 0xA0 then
                            out[#out + 1] = "\\hanfoldchar{" .. scalar .. "}"
                        elseif read_back_as_other(scalar) then
                            out[#out + 1] = ("\\hanfoldactual{%04X}{%s}"):format(scalar, char(scalar))
                        else
                            out[#out + 1] = char(scalar)
                        end
                    else
                        out[#out + 1] = sub(s, at, stop)
                    end
                    at = stop + 1
                    done = true
                end
            end
            -- A transliteration is text unless it follows a letter or digit,
            -- is a "<word>" that its "</word>" closes, or is a "[" of
            -- LaTeX's own: after markup, unless a group, a transliteration
            -- or a marker follows it directly.
            local jamo = not done and not word_before and jamo_at(s, at)
            if jamo then
                local stop = at + #jamo.text - 1
                local text
                if b == 60 then
                    text = not closed_on_its_line(s, jamo.text, stop)
                else
                    text = not optional or construct_at(s, stop + 1)
                end
                if text then
                    out[#out + 1] = self.letters and jamo.jamo or jamo.text
                    at = stop + 1
                    done = true
                end
            end
            if not done then
                out[#out + 1] = char(b)
                at = at + 1
            end
            optional = false
            word = false
        elseif b == 93 or b == 125 then -- "]" or "}" of LaTeX's own
            out[#out + 1] = char(b)
            at = at + 1
            optional = "markup"
        else
            local stop = (find(s, special, at + 1) or n + 1) - 1
            local run = sub(s, at, stop)
            out[#out + 1] = run
            optional = optional_after(run, optional)
            word = is_letter_or_digit(byte(run, -1))
            at = stop + 1
        end
    end
    return table.concat(out), optional
end

-- The rewritten text of one line, or nil while the line is held.
function Reader:line(text)
    local environment = self.code_environment
    if environment then
        local stop = find(text, "\\end{" .. environment .. "}", 1, true)
        if not stop then return code_text(text) end
        self.code_environment = nil
        local rest, optional = self:rewrite(sub(text, stop), false, false)
        self.optional = optional and after_line_end[optional] or false
        return code_text(sub(text, 1, stop - 1)) .. rest
    end
    local held = self.held
    local s = held and held .. "\n" .. text or text
    local out, optional = self:rewrite(s, not (held and find(text, "^[ \t]*$")), self.optional)
    if out == nil then
        self.held = s
        return nil
    end
    self.held = nil
    -- The line's own end, which the next line comes after.
    self.optional = optional and after_line_end[optional] or false
    return out
end

-- What is still held at the end of the input, or nil.
function Reader:finish()
    local held = self.held
    if not held then return nil end
    self.held = nil
    return (self:rewrite(held, false, self.optional))
end

local choices = { jamo = { letters = true, brackets = true }, markers = { convert = true, keep = true } }

function M.new(options)
    options = options or {}
    for key, values in pairs(choices) do
        if options[key] ~= nil and not values[options[key]] then
            error("hanfold-unfold: " .. key .. " cannot be " .. tostring(options[key]), 2)
        end
    end
    local r = setmetatable({
        letters = (options.jamo or "letters") == "letters",
        convert_markers = (options.markers or "convert") == "convert",
        plain = options.plain ~= false,
        warn = options.warn,
    }, Reader)
    if options.verbatim == nil then r.verbatim = not r.plain else r.verbatim = options.verbatim end
    r.code_environments = setmetatable({}, { __index = code_environments })
    if not r.plain then
        -- Groups kept as typed are read as plain text.
        r.inner = setmetatable({ letters = r.letters, convert_markers = r.convert_markers, plain = true },
                               Reader)
    end
    return r
end

return M
