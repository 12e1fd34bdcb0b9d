-- SPDX-License-Identifier: MIT
-- unfold_test.lua TEX_DIR TABLES_DIR CASES: the line rewrite of
-- hanfold-unfold.lua under plain texlua, over the table of cases that the
-- C++ tests share (tests/unfold_cases.txt, whose header says its form). Each
-- case's input is fed a line at a time, as the package and unfold_stream.lua
-- feed it, in plain mode ("out"), as the package's TeX output ("package")
-- and in plain mode with code found ("code"); the lines in "held" must give
-- nothing yet, the others their text.
local tex_dir, tables_dir, cases_file = arg[1], arg[2], arg[3]
package.path = tex_dir .. "/?.lua;" .. tables_dir .. "/?.lua;" .. package.path
local unfold = require("hanfold-unfold")

local function unescape(value)
    local bad = false
    local text = value:gsub("%^%^(..)", function(hex)
        if not hex:match("^[0-9a-f][0-9a-f]$") then
            bad = true
            return nil
        end
        return string.char(tonumber(hex, 16))
    end)
    return not bad and text or nil
end

local cases, errors = {}, {}
local number = 0
for line in io.lines(cases_file) do
    number = number + 1
    if line ~= "" and not line:find("^#") then
        local field, value = line:match("^(%S+) ?(.*)$")
        local case = cases[#cases]
        if field == "case" then
            cases[#cases + 1] = { name = value }
        elseif not case or not unescape(value) then
            errors[#errors + 1] = ("line %d: %s"):format(number, line)
        elseif field == "held" then
            case.held = {}
            for n in value:gmatch("%d+") do case.held[tonumber(n)] = true end
        elseif field == "in" or field == "out" or field == "package" or field == "code" or
            field == "options" then
            case[field] = unescape(value)
        elseif field ~= "problems" then
            errors[#errors + 1] = ("line %d: %s"):format(number, line)
        end
    end
end

-- The input a line at a time, as unfold_stream.lua reads a file: what comes
-- back stands for every line taken since the last answer.
local function read_lines(reader, data)
    local out, held = {}, {}
    local at, n = 1, 0
    local function take(line, line_end)
        n = n + 1
        local text = reader:line(line)
        if text then
            out[#out + 1] = text .. line_end
        else
            held[n] = true
        end
    end
    while true do
        local stop = data:find("\n", at, true)
        if not stop then break end
        take(data:sub(at, stop - 1), "\n")
        at = stop + 1
    end
    local last_had_line_end = true
    if at <= #data then -- a last line without a line feed
        last_had_line_end = false
        take(data:sub(at), "")
    end
    local rest = reader:finish()
    if rest then out[#out + 1] = rest .. (last_had_line_end and "\n" or "") end
    return table.concat(out), held
end

local failures = 0
local function fail(message)
    failures = failures + 1
    print(message)
end
for _, message in ipairs(errors) do fail("cases file, " .. message) end

local modes = {
    { field = "out", options = { plain = true } },
    { field = "package", options = { plain = false } },
    { field = "code", options = { plain = true, verbatim = true } },
}
local checked = 0
for _, case in ipairs(cases) do
    for _, mode in ipairs(modes) do
        local want = case[mode.field]
        if want then
            local options = {}
            for key, value in pairs(mode.options) do options[key] = value end
            if (case.options or ""):find("j") then options.jamo = "brackets" end
            if (case.options or ""):find("m") then options.markers = "keep" end
            local got, held = read_lines(unfold.new(options), case["in"] or "")
            checked = checked + 1
            if got ~= want then
                fail(("%s, %s: %q, not %q"):format(case.name, mode.field, got, want))
            end
            for n in pairs(held) do
                if not (case.held and case.held[n]) then
                    fail(("%s, %s: line %d held"):format(case.name, mode.field, n))
                end
            end
            for n in pairs(case.held or {}) do
                if not held[n] then
                    fail(("%s, %s: line %d not held"):format(case.name, mode.field, n))
                end
            end
        end
    end
end
if #cases == 0 then fail("no cases in " .. cases_file) end
if pcall(unfold.new, { jamo = "letter" }) then fail("jamo=letter was taken") end
print(failures == 0 and ("all " .. checked .. " readings of " .. #cases .. " cases passed") or
          (failures .. " failures"))
os.exit(failures == 0 and 0 or 1)
