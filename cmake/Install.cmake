# What `cmake --install` puts into the prefix: the programs in bin/, the
# libraries that programs load by name in lib/vlk/ (found through the
# programs' $ORIGIN/../lib/vlk search path), the sample parameter set.
set(vlk_programs framehub uartgate zekctl relay-sim linetap)
set(vlk_libraries vlk_callwire8 vlk_callwire32 linkcore)
foreach(target IN LISTS vlk_programs)
  if(TARGET ${target})
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
foreach(target IN LISTS vlk_libraries)
  if(TARGET ${target})
    install(TARGETS ${target} LIBRARY DESTINATION ${VLK_INSTALL_LIBDIR})
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/tools/zekctl/samples/sample.zek
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vlk/samples)
