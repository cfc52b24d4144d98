# Where `cmake --install` puts each file, as Debian lays out a package:
# framehost in bin/, its plugin and FFmpeg module, which no other program
# loads, in a directory of the package's own under the multiarch library
# directory (lib/x86_64-linux-gnu/vorlith), the man page and the
# documentation under share/. The same relative layout holds under any
# prefix, so framehost finds its libraries from its own path
# (VORLITH_PLUGIN_DIR_FROM_BIN) wherever the tree is installed or unpacked.
# Windows keeps everything in one folder, as its programs and DLLs are
# handed over.
include(GNUInstallDirs)

if(WIN32)
  set(VORLITH_INSTALL_BINDIR .)
  set(VORLITH_INSTALL_PLUGINDIR .)
  set(VORLITH_INSTALL_DOCDIR .)
else()
  set(VORLITH_INSTALL_BINDIR bin)
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(VORLITH_INSTALL_PLUGINDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/vorlith)
  else()
    set(VORLITH_INSTALL_PLUGINDIR lib/vorlith)
  endif()
  set(VORLITH_INSTALL_DOCDIR share/doc/vorlith)
  set(VORLITH_INSTALL_MANDIR share/man)
endif()
file(RELATIVE_PATH VORLITH_PLUGIN_DIR_FROM_BIN /${VORLITH_INSTALL_BINDIR}
     /${VORLITH_INSTALL_PLUGINDIR})

# Libraries that programs load but nobody runs: read-only, never executable.
set(VORLITH_LIBRARY_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
