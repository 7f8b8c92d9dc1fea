# Synthesised mouse clicks reach the hosted plug-in window through the X test extension.
target_link_libraries (${target} PRIVATE Xtst)

# The framework's VST3 hosting and a message loop.
target_link_libraries (${target} PRIVATE orvane_hosting)
