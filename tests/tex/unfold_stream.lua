-- SPDX-License-Identifier: MIT
-- Runs the package's line rewrite over standard input and writes what it
-- makes of it to standard output, as a filter would: the line rewrite in
-- plain mode is meant to write, byte for byte, what hanunfold writes.
-- Usage: texlua unfold_stream.lua TABLES_DIR SOURCE_DIR [LETTERS] < in > out
--   LETTERS: j, m or both, as hanunfold's options: j, jamo transliterations stay (jamo = "brackets"); m: markers stay.
local tables_dir, source_dir = arg[1], arg[2]
package.path = tables_dir .. "/?.lua;" .. source_dir .. "/tex/?.lua;" .. package.path

local options = { plain = true }
for letter in (arg[3] or ""):gmatch(".") do
    if letter == "j" then options.jamo = "brackets"
    elseif letter == "m" then options.markers = "keep"
    else error("unknown option " .. letter) end
end

local unfold = require("hanfold-unfold")
local reader = unfold.new(options)
io.stdin:setvbuf("full")
io.stdout:setvbuf("full")
local data = io.stdin:read("a")

-- Each line goes in without its line feed; what comes back stands for every
-- line taken since the last answer, and so ends with the line feed of the
-- last of them, when it had one.
local at = 1
while true do
    local stop = data:find("\n", at, true)
    if not stop then break end
    local text = reader:line(data:sub(at, stop - 1))
    if text then io.stdout:write(text, "\n") end
    at = stop + 1
end
local last_had_line_end = true
if at <= #data then -- a last line without a line feed
    last_had_line_end = false
    local text = reader:line(data:sub(at))
    if text then io.stdout:write(text) end
end
local rest = reader:finish()
if rest then io.stdout:write(rest, last_had_line_end and "\n" or "") end
