-- SPDX-License-Identifier: MIT
-- pdf_titles.lua FILE.pdf: prints the /Title of every bookmark (outline
-- item) of an uncompressed PDF, one a line, in UTF-8.
local pdf = assert(io.open(arg[1], "rb")):read("a")

local function literal_bytes(s)
    local escapes = { n = "\n", r = "\r", t = "\t", b = "\b", f = "\f" }
    return (s:gsub("\\([0-7][0-7]?[0-7]?)", function(o) return string.char(tonumber(o, 8)) end)
             :gsub("\\(.)", function(c) return escapes[c] or c end))
end

local function utf16_to_utf8(bytes)
    local out, at = {}, 3 -- past the byte order mark
    while at + 1 <= #bytes do
        local unit = bytes:byte(at) * 256 + bytes:byte(at + 1)
        at = at + 2
        if unit >= 0xD800 and unit <= 0xDBFF and at + 1 <= #bytes then
            local low = bytes:byte(at) * 256 + bytes:byte(at + 1)
            at = at + 2
            unit = 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00)
        end
        out[#out + 1] = utf8.char(unit)
    end
    return table.concat(out)
end

local objects = {}
for number, body in pdf:gmatch("(%d+) 0 obj(.-)endobj") do objects[tonumber(number)] = body end

local function string_bytes(text)
    local hex = text:match("^%s*<(%x*)>")
    if hex then return (hex:gsub("%x%x", function(h) return string.char(tonumber(h, 16)) end)) end
    local literal = text:match("^%s*(%b())")
    return literal and literal_bytes(literal:sub(2, -2))
end

local numbers = {}
for number in pairs(objects) do numbers[#numbers + 1] = number end
table.sort(numbers)
for _, number in ipairs(numbers) do
    local object = objects[number]
    local title = object:match("/Title(.*)")
    if object:find("/Parent", 1, true) and title then
        local reference = title:match("^%s*(%d+) 0 R")
        local bytes = string_bytes(reference and objects[tonumber(reference)] or title)
        print(bytes:sub(1, 2) == "\254\255" and utf16_to_utf8(bytes) or bytes)
    end
end
