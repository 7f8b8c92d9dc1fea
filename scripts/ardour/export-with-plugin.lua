-- All in one process (ardour-check.sh --lua-export): loads the prepared session, inserts the
-- plug-in on the track "music", exports the session range with the Lua export object to a 32-bit
-- float WAV file and exits. Ardour 7.3 itself corrupts its heap now and then when that export
-- object is torn down at close, with or without a plug-in; the default two-step check avoids it.
-- Arguments (environment): ORVANE_ARDOUR_SESSION_DIR, ORVANE_ARDOUR_SESSION_NAME,
-- ORVANE_ARDOUR_PLUGIN (name or id), ORVANE_ARDOUR_PLUGIN_TYPE ("VST3" or "LV2"),
-- ORVANE_ARDOUR_EXPORT_DIR, ORVANE_ARDOUR_EXPORT_NAME, ORVANE_ARDOUR_SCRIPTS (this folder).
io.stdout:setvbuf("no") -- the markers below must survive a crash
local function env(name) return assert(os.getenv(name), name .. " is not set") end

AudioEngine:set_backend("None (Dummy)", "", "")
local session = load_session(env("ORVANE_ARDOUR_SESSION_DIR"), env("ORVANE_ARDOUR_SESSION_NAME"))
assert(session, "could not load the session")

dofile(env("ORVANE_ARDOUR_SCRIPTS") .. "/insert.lua")(session, env)

local export = session:simple_export()
export:set_name(env("ORVANE_ARDOUR_EXPORT_NAME"))
assert(export:set_preset("8d0a1ce8-2a8c-4fc5-8c3b-0b7e3ebf2fb5"), "no export preset")
export:set_folder(env("ORVANE_ARDOUR_EXPORT_DIR"))
assert(export:run_export(), "the export failed")
print("orvane-ardour: exported")

close_session()
print("orvane-ardour: closed")
quit()
