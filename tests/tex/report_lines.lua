-- SPDX-License-Identifier: MIT
-- report_lines.lua: loaded by a test document after the package, writes to
-- the file named by HANFOLD_LINES, for the lines of every paragraph, one
-- line per glyph or glue and "line" after each line of the paragraph:
--   glyph U+XXXX FONT X          the font's name, X the glyph's distance
--                                 from the line's start (pt)
--   glue SUBTYPE W STRETCH ORDER SHRINK SET KIND
--                                 natural width, stretch and its order,
--                                 shrink, width as set (pt); KIND is gap
--                                 (between syllables), space (a Hangul word
--                                 space) or - (any other)
-- The package is optional: without it, every glue is of kind -.
local out = assert(io.open(assert(os.getenv("HANFOLD_LINES")), "w"))
local glyph_id, glue_id, hlist_id = node.id("glyph"), node.id("glue"), node.id("hlist")
local hanfold = _G.hanfold

local function pt(sp) return sp / 65536 end

local function font_name(f)
    local data = fonts.hashes.identifiers[f] or font.getfont(f) or {}
    return (data.fullname or data.name or "?"):gsub("%s", "")
end

local function set_width(line, glue)
    local width = glue.width
    if line.glue_sign == 1 and glue.stretch_order == line.glue_order then
        width = width + glue.stretch * line.glue_set
    elseif line.glue_sign == 2 and glue.shrink_order == line.glue_order then
        width = width - glue.shrink * line.glue_set
    end
    return width
end

local function kind(glue)
    if hanfold and node.has_attribute(glue, hanfold.gap_attribute) then return "gap" end
    if hanfold and node.has_attribute(glue, hanfold.space_attribute) then return "space" end
    return "-"
end

luatexbase.add_to_callback("post_linebreak_filter", function(head)
    for line in node.traverse_id(hlist_id, head) do
        for n in node.traverse(line.head) do
            if n.id == glyph_id then
                local x = node.dimensions(line.glue_set, line.glue_sign, line.glue_order, line.head, n)
                out:write(("glyph U+%04X %s %.2f\n"):format(n.char, font_name(n.font), pt(x)))
            elseif n.id == glue_id then
                out:write(("glue %d %.2f %.2f %d %.2f %.2f %s\n"):format(n.subtype, pt(n.width), pt(n.stretch),
                    n.stretch_order, pt(n.shrink), pt(set_width(line, n)), kind(n)))
            end
        end
        out:write("line\n")
    end
    out:flush()
    return true
end, "report_lines")
