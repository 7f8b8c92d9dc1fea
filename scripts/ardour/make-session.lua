-- Creates an empty 48 kHz session with one stereo audio track named "music", then exits.
-- Arguments (environment): ORVANE_ARDOUR_SESSION_DIR, ORVANE_ARDOUR_SESSION_NAME.
local dir = assert(os.getenv("ORVANE_ARDOUR_SESSION_DIR"))
local name = assert(os.getenv("ORVANE_ARDOUR_SESSION_NAME"))

AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session(dir, name, 48000)
assert(session, "could not create the session")
local tracks = session:new_audio_track(2, 2, nil, 1, "music", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert(tracks:size() == 1, "could not add the track")
-- Without a GUI nothing connects the new track; feed the master bus directly.
local output = tracks:front():output()
local master = session:master_out():input()
for c = 0, 1 do
  assert(output:connect(output:audio(c), master:audio(c):name(), nil) == 0, "could not connect the track")
end
session:save_state("", false, false, false, false, false)
close_session()
quit()
