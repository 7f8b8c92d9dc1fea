# The tools' per-system helpers, tested on their own.
target_link_libraries (${target} PRIVATE orvane_tool_support)
