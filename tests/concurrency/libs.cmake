# The suite runs the message loop between steps.
target_link_libraries (${target} PRIVATE orvane_hosting)
