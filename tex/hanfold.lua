-- SPDX-License-Identifier: MIT
-- hanfold.lua: typesets hanfold's output with real Hangul on LuaLaTeX.
--
-- The lines of a file registered as hanfold output are rewritten by
-- hanfold-unfold before TeX reads them (a Shift_JIS pair's second byte can
-- be a backslash or a brace, so this must come before TeX sees the line).
-- Files that a registered file reads are registered too, but for LaTeX's
-- auxiliary files, packages and files of the TeX trees. Node filters then
-- give Hangul its spacing: narrow word spaces, a little glue between
-- syllables where a line may break, punctuation from the Hangul font, two
-- columns for a wide character in the mono family. Glue that the author
-- wrote is not theirs to change, and another Korean package stops them.
local unfold = require("hanfold-unfold")

local M = {}

M.options = { jamo = "letters", markers = "convert" }

local function package_warning(text)
    texio.write_nl("log", "")
    texio.write_nl("term and log", "Package hanfold Warning: " .. text .. ".")
    texio.write_nl("term and log", "")
end

local function package_error(text, help)
    tex.error("Package hanfold Error: " .. text, help and { help } or nil)
end

-- One package option, "key=value" or a bare name.
function M.option(text)
    local key, value = text:match("^%s*([%a]+)%s*=%s*(.-)%s*$")
    key = key or text:match("^%s*(.-)%s*$")
    local choices = { jamo = { letters = true, brackets = true }, markers = { convert = true, keep = true } }
    if choices[key] and choices[key][value] then
        M.options[key] = value
    elseif (key == "serif" or key == "sans") and value and value ~= "" then
        M.options[key] = value
    elseif key == "leading" and tonumber(value) and tonumber(value) >= 1 and tonumber(value) <= 3 then
        M.options.leading = tonumber(value)
    elseif key == "main" or key == "korean" then
        M.options[key] = true
    else
        package_warning("Unknown option `" .. text .. "' ignored; the options are main, korean, " ..
                            "jamo=letters|brackets, markers=convert|keep, serif=FONT, sans=FONT, " ..
                            "leading=FACTOR (1 to 3)")
        return
    end
end

-- The baselineskip as a multiple of the font size.
function M.leading() return M.options.leading or 1.6 end

-- ---- Syllable codes typed by hand -------------------------------------------

local function kept_warning(typed, file, line)
    package_warning(("%s, line %d: `%s' is no run of syllable codes; it is printed as typed"):format(
        file or status.filename or "?", line or status.linenumber or 0, (typed:gsub("\n", " "))))
end

-- The groups that a rewrite kept as typed, warned of once the rewrite is
-- final: a held text is rewritten again with every line that joins it.
local pending_kept = {}
local function note_kept(typed) pending_kept[#pending_kept + 1] = typed end

-- Warns of the pending groups of `text', the raw lines from `first_line' on.
local function warn_kept(file, first_line, text)
    local from = 1
    for _, typed in ipairs(pending_kept) do
        local at = text:find(typed, from, true)
        local line = first_line
        if at then
            local _, ends = text:sub(1, at):gsub("\n", "")
            line = first_line + ends
            from = at + #typed
        end
        kept_warning(typed, file, line)
    end
    pending_kept = {}
end

-- \hg{CODES} in text that was not rewritten, as in a UTF-8 document.
function M.hand_group(codes)
    local text = unfold.syllables(codes)
    if text then
        tex.sprint(text)
    else
        local typed = "\\hg{" .. codes .. "}"
        kept_warning(typed)
        tex.sprint(-2, typed)
    end
end

-- A group kept as typed, its bytes in hex, printed as text.
function M.print_kept(hex)
    local typed = hex:gsub("%x%x", function(h) return string.char(tonumber(h, 16)) end)
    tex.sprint(-2, (typed:gsub("\n", " ")))
end

-- ---- Which files are hanfold output ---------------------------------------

local registered = {}
local readers = {}
local claim = false -- the next file that TeX inputs is hanfold output

local skipped_extensions = {}
for extension in ("aux toc lof lot out bbl ind idx glo gls nav snm vrb sty cls clo cfg def fd ldf lua " ..
                  "dfu"):gmatch("%S+") do
    skipped_extensions[extension] = true
end

local tex_trees = {}
for _, variable in ipairs({ "TEXMFDIST", "TEXMFMAIN", "TEXMFLOCAL", "TEXMFSYSVAR", "TEXMFSYSCONFIG",
                            "TEXMFVAR", "TEXMFCONFIG" }) do
    local tree = kpse.var_value(variable)
    if tree and tree ~= "" then tex_trees[#tex_trees + 1] = tree end
end

local function is_document_file(name)
    local extension = name:match("%.([%w]+)$")
    if extension and skipped_extensions[extension:lower()] then return false end
    for _, tree in ipairs(tex_trees) do
        if name:sub(1, #tree + 1) == tree .. "/" then return false end
    end
    return true
end

-- The file being read is hanfold output from its next line on (the option
-- main, once this package has been read).
function M.register_current_file() registered[status.filename] = true end

-- \hanfoldinput: the next file that TeX inputs is hanfold output.
function M.claim_next_file() claim = true end
function M.cancel_claim() claim = false end

-- A file that TeX inputs from a registered file, or that \hanfoldinput
-- reads, is hanfold output itself.
-- The output directory, where LaTeX's own files are read from first.
local output_directory = os.getenv("TEXMF_OUTPUT_DIRECTORY")
for _, argument in ipairs(arg or {}) do
    output_directory = argument:match("^%-%-?output%-directory=(.+)$") or output_directory
end

-- The file that TeX opens for asked, found as TeX itself finds it.
local function find_file(asked)
    if asked:sub(1, 1) == "|" then return asked end -- a pipe, with shell escape
    if kpse.in_name_ok and not kpse.in_name_ok(asked) then return nil end
    if output_directory and not asked:find("^/") then
        for _, name in ipairs({ asked, asked .. ".tex" }) do
            local path = output_directory .. "/" .. name
            if lfs.isfile(path) then return path end
        end
    end
    return kpse.find_file(asked, "tex", true) or (lfs.isfile(asked) and asked) or nil
end

local function find_read_file(id, asked)
    local found = find_file(asked)
    if found and id == 0 then
        if claim then
            registered[found] = true
            claim = false
        elseif registered[status.filename] and is_document_file(found) then
            registered[found] = true
        end
    end
    return found
end

-- Text that is no hanfold output: hanfold writes Shift_JIS pairs led by
-- 0x81 to 0x84 alone.
local function foreign_text(line)
    local at, n = 1, #line
    while at <= n do
        local b = line:byte(at)
        if b >= 0x85 then
            return utf8.len(line) and "UTF-8" or "KS C 5601"
        end
        at = at + (b >= 0x80 and 2 or 1)
    end
end

local stopped = {} -- files whose foreign text has been reported
local guess_parents = false -- find_read_file belongs to another package
local decided, last_file = {}, nil

local function read_registered_line(name, line)
    if guess_parents and not decided[name] then
        -- The file that TeX read its last line from is taken as the one that
        -- opened this file.
        decided[name] = true
        if claim or (registered[last_file] and is_document_file(name)) then
            registered[name] = true
            claim = false
        end
    end
    last_file = name
    if not registered[name] then return nil end
    local reader = readers[name]
    if not (reader and reader.held) and not line:find("[\\\128-\255%[<]") then return nil end
    if line:find("[\133-\255]") and not stopped[name] then
        local kind = foreign_text(line)
        if kind then
            stopped[name] = true
            local tool = kind == "UTF-8" and "uhanfold" or "hanfold"
            package_error(("%s, line %d, holds %s text, not hanfold output. Convert the file first: " ..
                               "%s < FILE > FILE.tex, and typeset FILE.tex"):format(name, status.linenumber,
                                                                                  kind, tool),
                          "hanfold reads KS C 5601 (EUC-KR) text, uhanfold reads UTF-8; the package " ..
                              "typesets what they write.")
        end
    end
    if not reader then
        reader = unfold.new({ jamo = M.options.jamo, markers = M.options.markers, plain = false,
                              warn = note_kept })
        readers[name] = reader
    end
    local last_blank = line:find("^[ \t]*$")
    local held = reader.held
    if not held then reader.first_line = status.linenumber end
    local text = reader:line(line)
    if text == nil then
        pending_kept = {}
        return "%"
    end
    warn_kept(name, reader.first_line, held and held .. "\n" .. line or line)
    if held then
        -- Lines joined to an open group: their line ends are spaces, and a
        -- blank line that ended the wait still ends the paragraph.
        text = text:gsub("\n", " ")
        if last_blank then text = text .. "\\par" end
    end
    return text
end

local function read_line(line)
    local name = status.filename
    local before = ""
    local ended = readers[last_file]
    if last_file ~= name and ended and ended.held then
        -- The file ended inside a group: what it held comes before this line.
        local held = ended.held
        before = ended:finish():gsub("\n", " ") .. " "
        warn_kept(last_file, ended.first_line, held)
    end
    local text = read_registered_line(name, line)
    if before == "" then return text end
    return before .. (text or line)
end

-- ---- Spacing and fonts among Hangul -------------------------------------------

local glyph_id, glue_id, kern_id, penalty_id = node.id("glyph"), node.id("glue"), node.id("kern"),
                                               node.id("penalty")
local spaceskip, xspaceskip = 13, 14

local function is_wide(c)
    return (c >= 0x1100 and c <= 0x11FF) or (c >= 0x2E80 and c <= 0x9FFF) or
               (c >= 0xAC00 and c <= 0xD7A3) or (c >= 0xF900 and c <= 0xFAFF) or
               (c >= 0xFE30 and c <= 0xFE4F) or (c >= 0xFF00 and c <= 0xFFEF)
end
local function is_hangul(c)
    return (c >= 0xAC00 and c <= 0xD7A3) or (c >= 0x3130 and c <= 0x318F) or (c >= 0x1100 and c <= 0x11FF)
end

local closing, opening = {}, {}
for _, c in utf8.codes("、。，．・：；？！゛゜ー’”）〕］｝〉》」』】〟ぁぃぅぇぉっゃゅょァィゥェォッャュョ") do
    closing[c] = true
end
for _, c in utf8.codes("‘“（〔［｛〈《「『【〝") do opening[c] = true end

-- Punctuation that Latin Modern has too, set in the Hangul font beside Hangul.
local hangul_punctuation = {}
for _, c in utf8.codes("‘’“”…‥·※〃") do hangul_punctuation[c] = true end

local function font_data(f)
    return fonts and fonts.hashes and fonts.hashes.identifiers[f] or font.getfont(f)
end

local font_characters = {}
local function has_char(f, c)
    local characters = font_characters[f]
    if characters == nil then
        local data = font_data(f)
        characters = data and data.characters or false
        font_characters[f] = characters
    end
    return characters and characters[c] ~= nil
end

local font_sizes = {}
local function font_size(f)
    local size = font_sizes[f]
    if not size then
        local data = font_data(f)
        size = data and data.size or tex.sp("10pt")
        font_sizes[f] = size
    end
    return size
end

-- The features a font was loaded with, as luaotfload keeps them.
local function font_features(f)
    local data = font_data(f)
    return data and data.shared and data.shared.features or {}
end

-- Monospaced fonts: "latin" for a monospaced font, "hangul" for the mono
-- family's Hangul fallback (marked by the feature hanfoldmono), whose wide
-- characters are set two columns wide; the column of a "latin" one.
local mono_kinds, mono_columns = {}, {}
local function mono_kind(f)
    local kind = mono_kinds[f]
    if kind == nil then
        local data = font_data(f) or {}
        local rawdata = data.shared and data.shared.rawdata
        kind = false
        if font_features(f).hanfoldmono then
            kind = "hangul"
        elseif rawdata and rawdata.metadata and rawdata.metadata.monospaced and data.parameters then
            kind = "latin"
            mono_columns[f] = data.parameters.space / (data.size or tex.sp("10pt"))
        end
        mono_kinds[f] = kind
    end
    return kind
end

-- The column of the mono family, as a share of the font size, from the
-- last monospaced Latin font seen.
local mono_column = 0.525
function M.mono_family(f)
    if mono_kind(f) == "latin" then mono_column = mono_columns[f] end
end

-- The nearest glyph before or after n, past kerns and penalties, and past
-- one glue too when `far'.
local function near_glyph(n, step, far)
    n = n[step]
    while n and (n.id == kern_id or n.id == penalty_id or (far and n.id == glue_id)) do
        if n.id == glue_id then far = false end
        n = n[step]
    end
    return n and n.id == glyph_id and n or nil
end

-- The wide character that punctuation stands among, past other such
-- punctuation and digits: 運 for the dot of "3 · 1運動".
local function wide_neighbour(n, step)
    repeat
        n = near_glyph(n, step, true)
    until not (n and (hangul_punctuation[n.char] or (n.char >= 0x30 and n.char <= 0x39)))
    return n and is_wide(n.char) and n or nil
end

local function in_hangul_font(g)
    return is_wide(g.char) or (hangul_punctuation[g.char] and has_char(g.font, 0xAC00))
end

-- Punctuation that ends a Hangul word, "다." or "(예)", leaves the space
-- after it a Hangul word space.
local trailing_punctuation = {}
for _, c in utf8.codes(".,;:!?)]'\"") do trailing_punctuation[c] = true end
local function ends_hangul_word(g)
    while g and trailing_punctuation[g.char] do g = near_glyph(g, "prev") end
    return g and in_hangul_font(g)
end

-- Transliterations with an apostrophe: TeX's ligatures make it a closing
-- quote, which is put back.
local apostrophe_forms = {}
for _, value in ipairs(require("hanfold-tables").jamo_values) do
    local at = value:find("'", 1, true)
    if at then apostrophe_forms[#apostrophe_forms + 1] = { before = value:sub(1, at - 1), after = value:sub(at + 1) } end
end
local function spells(n, text, step)
    local from, to, by = 1, #text, 1
    if step == "prev" then from, to, by = #text, 1, -1 end
    for i = from, to, by do
        n = n and n[step]
        if not (n and n.id == glyph_id and n.char == text:byte(i)) then return false end
    end
    return true
end

M.gap_attribute = luatexbase.new_attribute("hanfold_gap")
M.space_attribute = luatexbase.new_attribute("hanfold_space")
local column_attribute = luatexbase.new_attribute("hanfold_column")

-- Glue between syllables: a last resort, far below a word space; the
-- penalty and the word spaces' stretch keep most line ends at word spaces.
local gap_stretch, gap_shrink = 0.002, 0.002 -- of the font size
-- A word space beside Hangul, in proportion to the Hangul size.
local space_width, space_stretch, space_shrink = 0.225, 0.2, 0.08

-- The Hangul fonts behind each fallback name, for the warnings.
M.fallback_fonts = {}

-- Another Korean package sets the spacing of Hangul: this one leaves it.
local spacing_stopped = false
function M.other_korean_package(name)
    if spacing_stopped then return end
    spacing_stopped = true
    package_warning(("The package %s is loaded and sets the spacing of Hangul; hanfold leaves " ..
                         "Hangul spacing, its punctuation and code columns to it"):format(name))
end

local reported_missing = {}
local function report_missing(n)
    local f = font_data(n.font) or {}
    local name = f.fullname or f.name or "?"
    local key = name .. "\0" .. n.char
    if reported_missing[key] then return end
    reported_missing[key] = true
    local fallback = M.fallback_fonts[font_features(n.font).fallback]
    package_warning(("No font has the character %s (U+%04X): not in %s%s"):format(utf8.char(n.char), n.char,
        name, fallback and " nor in " .. table.concat(fallback, ", ") or ""))
end

-- The font to set punctuation c in among CJK text: the Hangul font of a
-- neighbour, else the font of another wide neighbour.
local function punctuation_font(n, c)
    if mono_kind(n.font) then return nil end
    local neighbours = {}
    for _, step in ipairs({ "prev", "next" }) do neighbours[#neighbours + 1] = wide_neighbour(n, step) end
    for _, g in ipairs(neighbours) do
        if is_hangul(g.char) and has_char(g.font, c) then return g.font end
    end
    for _, g in ipairs(neighbours) do
        if has_char(g.font, c) then return g.font end
    end
end

-- A wide character of the mono family's Hangul font, widened to two columns.
local function set_in_columns(head, n)
    if node.has_attribute(n, column_attribute) then return head end
    node.set_attribute(n, column_attribute, 1)
    local room = math.floor(2 * mono_column * font_size(n.font) + 0.5) - n.width
    local left, right = node.new("kern", 1), node.new("kern", 1)
    left.kern, right.kern = room // 2, room - room // 2
    head = node.insert_before(head, n, left)
    return (node.insert_after(head, n, right))
end

local function hangul_spacing(head)
    -- Punctuation among CJK text into the Hangul font, apostrophes put
    -- back, characters that no font has reported.
    for n in node.traverse_id(glyph_id, head) do
        local c = n.char
        if c == 0x2019 then
            for _, form in ipairs(apostrophe_forms) do
                if spells(n, form.before, "prev") and spells(n, form.after, "next") then
                    n.char, c = 0x27, 0x27
                    break
                end
            end
        end
        if hangul_punctuation[c] and not spacing_stopped then
            n.font = punctuation_font(n, c) or n.font
        end
        if mono_kind(n.font) == "latin" then mono_column = mono_columns[n.font] end
        if not has_char(n.font, n.char) then report_missing(n) end
    end
    if spacing_stopped then return head end
    -- Word spaces beside Hangul, breaks between wide characters, wide
    -- characters of the mono family in two columns. Glue that the author
    -- wrote (\hfill, \hspace, \quad) is left as it is.
    local n = head
    while n do
        local following = n.next
        local id = n.id
        if id == glyph_id then
            local c = n.char
            local mono = mono_kind(n.font)
            if mono == "hangul" and is_wide(c) then
                head = set_in_columns(head, n)
            elseif following and following.id == glyph_id and is_wide(c) and is_wide(following.char) and
                not closing[following.char] and not opening[c] and not mono and
                not mono_kind(following.font) then
                local size = font_size(n.font)
                local penalty = node.new("penalty")
                penalty.penalty = 150
                local glue = node.new("glue")
                node.setglue(glue, 0, math.floor(size * gap_stretch), math.floor(size * gap_shrink), 0, 0)
                node.set_attribute(glue, M.gap_attribute, 1)
                head = node.insert_after(head, n, penalty)
                head = node.insert_after(head, penalty, glue)
            end
        elseif id == glue_id and (n.subtype == spaceskip or n.subtype == xspaceskip) and
            not node.has_attribute(n, M.gap_attribute) then
            local before, after = near_glyph(n, "prev"), near_glyph(n, "next")
            local hangul = (before and ends_hangul_word(before) and before) or
                               (after and in_hangul_font(after) and after)
            if hangul and before and after and not mono_kind(before.font) and not mono_kind(after.font) then
                local size = font_size(hangul.font)
                node.setglue(n, math.floor(size * space_width), math.floor(size * space_stretch),
                             math.floor(size * space_shrink), 0, 0)
                node.set_attribute(n, M.space_attribute, 1)
            end
        end
        n = following
    end
    return head
end

-- ---- Setting up -------------------------------------------------------------

function M.setup()
    if #luatexbase.callback_descriptions("find_read_file") == 0 then
        luatexbase.add_to_callback("find_read_file", find_read_file, "hanfold.find_read_file")
    else
        guess_parents = true
        package_warning("Another package finds the files that TeX reads; files read by converted " ..
                            "files are taken to be hanfold output from the file that TeX read last")
    end
    luatexbase.add_to_callback("process_input_buffer", read_line, "hanfold.read_line")
    luatexbase.add_to_callback("pre_linebreak_filter", hangul_spacing, "hanfold.spacing")
    luatexbase.add_to_callback("hpack_filter", hangul_spacing, "hanfold.spacing")
    -- Hangul, kana, Hanja and full-width characters are letters to LuaLaTeX
    -- and would join a control word written just before them.
    for _, range in ipairs({ { 0x1100, 0x11FF }, { 0x3000, 0x30FF }, { 0x3130, 0x318F }, { 0x3400, 0x4DBF },
                             { 0x4E00, 0x9FFF }, { 0xAC00, 0xD7A3 }, { 0xF900, 0xFAFF }, { 0xFF00, 0xFFEF } }) do
        for c = range[1], range[2] do tex.setcatcode("global", c, 12) end
    end
end

return M
