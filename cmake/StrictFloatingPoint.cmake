# IEEE arithmetic as written, for every target (the framework's code compiled into them included):
# no contraction of a * b + c into one fused rounding, no fast-math reassociation or reciprocal
# tricks. Together with the chain's own maths functions, this is what makes the output the same
# bits on every platform and compiler. Included once, before any target is made.
if (MSVC)
    # cl and clang-cl. clang-cl contracts within an expression unless told otherwise.
    add_compile_options ($<$<COMPILE_LANGUAGE:C,CXX>:/fp:precise>)
    if (CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options ($<$<COMPILE_LANGUAGE:C,CXX>:/clang:-ffp-contract=off>)
    endif()
elseif (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # GNU, Clang and AppleClang: GCC contracts across statements by default, Clang within them.
    add_compile_options ($<$<COMPILE_LANGUAGE:C,CXX>:-ffp-contract=off> $<$<COMPILE_LANGUAGE:C,CXX>:-fno-fast-math>)
else()
    message (WARNING "Strict floating point: no flags known for ${CMAKE_CXX_COMPILER_ID}; output may differ by platform")
endif()
