-- SPDX-License-Identifier: MIT
-- measure_spacing.lua: loaded by a test document after the package, records
-- how the lines of its paragraphs are set and writes at the end of the run,
-- to the file named by the environment variable HANFOLD_SPACING:
--   lines N            lines of paragraphs
--   gaps N             glue between syllables on justified lines
--   gap_mean PT        their mean width as set
--   gap_top_tenth PT   the width that a tenth of them reach or pass
--   spaces N           word spaces between Hangul on justified lines
--   space_natural PT   their mean natural width
--   space_median PT    their median width as set
-- Justified lines are those not ended by \parfillskip's infinite stretch.
local hanfold = _G.hanfold
local gap_attribute, space_attribute = hanfold.gap_attribute, hanfold.space_attribute
local hlist_id, glue_id = node.id("hlist"), node.id("glue")
local lines, gaps, spaces, naturals = 0, {}, {}, {}

local function set_width(line, glue)
    local width = glue.width
    if line.glue_order == 0 and line.glue_sign == 1 then
        width = width + glue.stretch * line.glue_set
    elseif line.glue_order == 0 and line.glue_sign == 2 then
        width = width - glue.shrink * line.glue_set
    end
    return width / 65536
end

luatexbase.add_to_callback("post_linebreak_filter", function(head)
    for line in node.traverse_id(hlist_id, head) do
        lines = lines + 1
        if line.glue_order == 0 then
            for n in node.traverse_id(glue_id, line.head) do
                -- Glue that TeX adds (\rightskip and the like) may inherit
                -- the attributes; only interword glue counts.
                if n.subtype ~= 0 and n.subtype ~= 13 and n.subtype ~= 14 then
                elseif node.has_attribute(n, gap_attribute) then
                    gaps[#gaps + 1] = set_width(line, n)
                elseif node.has_attribute(n, space_attribute) then
                    spaces[#spaces + 1] = set_width(line, n)
                    naturals[#naturals + 1] = n.width / 65536
                end
            end
        end
    end
    return true
end, "measure_spacing")

local function mean(list)
    local sum = 0
    for _, v in ipairs(list) do sum = sum + v end
    return #list > 0 and sum / #list or 0
end
local function quantile(list, q)
    if #list == 0 then return 0 end
    local sorted = { table.unpack(list) }
    table.sort(sorted)
    return sorted[math.max(1, math.ceil(#sorted * q))]
end

luatexbase.add_to_callback("stop_run", function()
    local file = assert(io.open(assert(os.getenv("HANFOLD_SPACING")), "w"))
    file:write(("lines %d\ngaps %d\ngap_mean %.4f\ngap_top_tenth %.4f\nspaces %d\n" ..
                    "space_natural %.4f\nspace_median %.4f\n"):format(lines, #gaps, mean(gaps),
        quantile(gaps, 0.9), #spaces, mean(naturals), quantile(spaces, 0.5)))
    file:close()
end, "measure_spacing.report")
