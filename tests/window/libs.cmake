# Synthesised mouse clicks reach the hosted plug-in window through the X test extension.
target_link_libraries (${target} PRIVATE Xtst)
