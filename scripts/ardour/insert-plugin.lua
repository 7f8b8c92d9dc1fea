-- Loads the prepared session, inserts the plug-in on the track "music", saves the session and
-- closes it; ardour7-export then reopens it and exports. What happens at close is part of the test.
-- Arguments (environment): ORVANE_ARDOUR_SESSION_DIR, ORVANE_ARDOUR_SESSION_NAME,
-- ORVANE_ARDOUR_PLUGIN (name or id; empty: no plug-in), ORVANE_ARDOUR_PLUGIN_TYPE ("VST3", "LV2"),
-- ORVANE_ARDOUR_SCRIPTS (this folder).
io.stdout:setvbuf("no") -- the markers below must survive a crash
local function env(name) return assert(os.getenv(name), name .. " is not set") end

AudioEngine:set_backend("None (Dummy)", "", "")
local session = load_session(env("ORVANE_ARDOUR_SESSION_DIR"), env("ORVANE_ARDOUR_SESSION_NAME"))
assert(session, "could not load the session")

dofile(env("ORVANE_ARDOUR_SCRIPTS") .. "/insert.lua")(session, env)

session:save_state("", false, false, false, false, false)
print("orvane-ardour: saved")
close_session()
print("orvane-ardour: closed")
quit()
