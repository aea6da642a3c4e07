# What `cmake --install build [--prefix PREFIX]` puts into the prefix: the programs and tools
# in bin/ with their manual pages in share/man/man1, the viewer's add-on module in
# lib/parlora/add-ons/Tracker, the desktop's files in share/ (the viewer's desktop entry, icons
# in the hicolor theme, the shared-mime-info package) and the IM server's autostart entry in
# etc/xdg/autostart. Only the targets named here are
# installed, so test programs and benchmarks never are.
include(GNUInstallDirs)

# Desktops start what /etc/xdg/autostart (and ~/.config/autostart) lists; below another prefix
# the entry waits in PREFIX/etc/xdg/autostart unless BE_AUTOSTART_DIR names such a folder.
set(BE_AUTOSTART_DIR "" CACHE STRING
	"Where the IM server's autostart entry goes (relative to the prefix, or absolute); empty: etc/xdg/autostart, or /etc/xdg/autostart for the prefix /usr")
if(BE_AUTOSTART_DIR)
	set(BE_AUTOSTART_DESTINATION ${BE_AUTOSTART_DIR})
elseif(CMAKE_INSTALL_FULL_SYSCONFDIR STREQUAL "/etc")
	set(BE_AUTOSTART_DESTINATION /etc/xdg/autostart)
else()
	set(BE_AUTOSTART_DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/xdg/autostart)
endif()
# Before any file: which of the folders the install puts files in it makes anew, so that
# the uninstall removes those it leaves empty (cmake/InstallFolders.cmake).
install(CODE "set(BE_INSTALL_FOLDERS \"${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_MANDIR}/man1;${CMAKE_INSTALL_LIBDIR}/parlora/add-ons/Tracker;${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps;${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps;${CMAKE_INSTALL_DATADIR}/mime/packages;${CMAKE_INSTALL_DATADIR}/applications;${BE_AUTOSTART_DESTINATION}\")
	set(BE_INSTALL_RECORD_DIR \"${CMAKE_BINARY_DIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallFolders.cmake)

# The layer's and the framework's command-line tools.
set(BE_INSTALLED_TOOLS
	addattr catattr listattr rmattr be-person be-mime be-msg be-inspect be-rescomp be-open
	be-addon be-gallery parlora-post parlora-settings parlora-log)
# Programs with application resources: their icons go into the desktop's icon theme, and the
# install tells the MIME database where they are.
set(BE_INSTALLED_APPLICATIONS parlora-server quillet IM_Flarecast skimbrel faceter)

install(TARGETS ${BE_INSTALLED_TOOLS} ${BE_INSTALLED_APPLICATIONS}
	RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Every installed program's manual page, in share/man/man1.
include(${CMAKE_CURRENT_LIST_DIR}/ManPages.cmake)
be_man_pages(${BE_INSTALLED_TOOLS} ${BE_INSTALLED_APPLICATIONS})
# The file manager's add-on: be-addon PREFIX/lib/parlora/add-ons/Tracker/skimbrel.so FILE...
install(TARGETS skimbrel-addon
	LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/parlora/add-ons/Tracker)

foreach(app IN LISTS BE_INSTALLED_APPLICATIONS)
	foreach(size IN ITEMS 16 32)
		if(size EQUAL 16)
			get_target_property(icon ${app} BE_MINI_ICON)
		else()
			get_target_property(icon ${app} BE_LARGE_ICON)
		endif()
		if(icon)
			install(FILES ${icon} RENAME ${app}.png
				DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
		endif()
	endforeach()
endforeach()

set(BE_FREEDESKTOP_DATA ${PROJECT_SOURCE_DIR}/data/freedesktop)
install(FILES ${BE_FREEDESKTOP_DATA}/parlora-mime.xml RENAME parlora.xml
	DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
# The viewer takes files as the platform hands them, so its entry opens them through be-open.
install(FILES ${BE_FREEDESKTOP_DATA}/skimbrel.desktop
	DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

install(FILES ${BE_FREEDESKTOP_DATA}/parlora-server-autostart.desktop
	RENAME parlora-server.desktop DESTINATION ${BE_AUTOSTART_DESTINATION})

# After the files: the MIME database and the desktop's caches (cmake/PostInstall.cmake).
install(CODE "set(BE_INSTALLED_APPLICATIONS \"${BE_INSTALLED_APPLICATIONS}\")
	set(BE_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
	set(BE_INSTALL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/PostInstall.cmake)

# `cmake --build build --target uninstall` removes what the install listed in
# build/install_manifest.txt, with the registrations, caches and folders it made
# (cmake/Uninstall.cmake).
add_custom_target(uninstall
	COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
		-P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
	USES_TERMINAL)
