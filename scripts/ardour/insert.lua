-- Shared by insert-plugin.lua and export-with-plugin.lua: inserts the plug-in named by
-- ORVANE_ARDOUR_PLUGIN (name or id; empty: none, the host's own baseline) of type
-- ORVANE_ARDOUR_PLUGIN_TYPE ("VST3" or "LV2") first on the track "music" and prints the latency the
-- host took.
return function(session, env)
  local name = os.getenv("ORVANE_ARDOUR_PLUGIN") or ""
  if name == "" then return end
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
                         function() return insert:plugin(0):signal_latency() end,
                         function() return track:signal_latency() end }) do
    local ok, value = pcall(get)
    if ok and value then latency = value break end
  end
  print(string.format("orvane-ardour: plugin=%s latency=%d", insert:plugin(0):name(), latency))
end
