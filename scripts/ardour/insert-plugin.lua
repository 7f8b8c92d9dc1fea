-- Loads the prepared session, inserts the plug-in on the track "music", saves the session and
-- closes it; ardour7-export then reopens it and exports. What happens at close is part of the test.
-- Arguments (environment): ORVANE_ARDOUR_SESSION_DIR, ORVANE_ARDOUR_SESSION_NAME,
-- ORVANE_ARDOUR_PLUGIN (name or id; empty: no plug-in), ORVANE_ARDOUR_PLUGIN_TYPE ("VST3", "LV2").
io.stdout:setvbuf("no") -- the markers below must survive a crash
local function env(name) return assert(os.getenv(name), name .. " is not set") end

AudioEngine:set_backend("None (Dummy)", "", "")
local session = load_session(env("ORVANE_ARDOUR_SESSION_DIR"), env("ORVANE_ARDOUR_SESSION_NAME"))
assert(session, "could not load the session")

local name = os.getenv("ORVANE_ARDOUR_PLUGIN") or ""
if name ~= "" then
  local track = session:route_by_name("music")
  assert(not track:isnil(), "no track named music")
  local kind = env("ORVANE_ARDOUR_PLUGIN_TYPE") == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
  local plugin = ARDOUR.LuaAPI.new_plugin(session, name, kind, "")
  assert(not plugin:isnil(), "the host cannot instantiate the plug-in")
  assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "the plug-in could not be inserted")
  local insert = plugin:to_plugininsert()
  -- The latency as the host took it; the binding's home differs between host versions.
  local latency = -1
  for _, get in ipairs({ function() return plugin:effective_latency() end,
                         function() return plugin:signal_latency() end,
                         function() return insert:plugin(0):signal_latency() end }) do
    local ok, value = pcall(get)
    if ok and value then latency = value break end
  end
  print(string.format("orvane-ardour: plugin=%s latency=%d", insert:plugin(0):name(), latency))
end

session:save_state("", false, false, false, false, false)
print("orvane-ardour: saved")
close_session()
print("orvane-ardour: closed")
quit()
