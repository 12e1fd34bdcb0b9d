-- SPDX-License-Identifier: MIT
-- report_glyphs.lua: loaded by a test document after the package, writes to
-- the file named by HANFOLD_GLYPHS, for the lines of every paragraph, one
-- line per glyph or word space: "glyph U+XXXX FONT SLANT" (the font's name
-- and its slant, 0 when upright) and "space WIDTH" (natural, in pt).
local out = assert(io.open(assert(os.getenv("HANFOLD_GLYPHS")), "w"))
local glyph_id, glue_id, hlist_id = node.id("glyph"), node.id("glue"), node.id("hlist")

local function describe(f)
    local data = fonts.hashes.identifiers[f] or font.getfont(f) or {}
    return (data.fullname or data.name or "?"):gsub("%s", ""), data.slant or 0
end

luatexbase.add_to_callback("post_linebreak_filter", function(head)
    for line in node.traverse_id(hlist_id, head) do
        for n in node.traverse(line.head) do
            if n.id == glyph_id then
                local name, slant = describe(n.font)
                out:write(("glyph U+%04X %s %s\n"):format(n.char, name, slant))
            elseif n.id == glue_id and (n.subtype == 13 or n.subtype == 14) then
                out:write(("space %.2f\n"):format(n.width / 65536))
            end
        end
        out:write("line\n")
    end
    return true
end, "report_glyphs")
