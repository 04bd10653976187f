# The application icon as PNG files, drawn from the SVG at build time for the hicolor theme
# (installed by packaging/), and the window icon's sizes decoded from them into TARGET as
# pixel arrays (IconPictures.cpp), since Qt draws no SVG without its SVG module and decoding
# a PNG at start would hold up the window.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(ZOMAR_ICON_SIZES 16 22 24 32 48 64 128 256)
# The sizes window managers draw a window with: title bar, task bar, Alt+Tab, a large switcher.
set(ZOMAR_WINDOW_ICON_SIZES 16 32 48 256)
set(ZOMAR_ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/io.github.zomar_editor.ZomarEditor.svg)
set(ZOMAR_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)

# packaging/ includes this file too, for the sizes.
if(NOT TARGET zomar_icon_pictures)
    add_executable(zomar_icon_pictures ${CMAKE_CURRENT_LIST_DIR}/IconPictures.cpp)
    target_link_libraries(zomar_icon_pictures PRIVATE Qt6::Gui zomar_warnings)
endif()

function(zomar_add_icons target)
    set(pngs)
    set(window_pngs)
    foreach(size ${ZOMAR_ICON_SIZES})
        set(png ${ZOMAR_ICON_DIR}/${size}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${ZOMAR_ICON_DIR}
            COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --keep-aspect-ratio
                    --output ${png} ${ZOMAR_ICON_SVG}
            DEPENDS ${ZOMAR_ICON_SVG}
            COMMENT "Icon ${size}x${size}"
            VERBATIM)
        list(APPEND pngs ${png})
        if(size IN_LIST ZOMAR_WINDOW_ICON_SIZES)
            list(APPEND window_pngs ${png})
        endif()
    endforeach()
    set(pictures ${ZOMAR_ICON_DIR}/EditorIconPictures.cpp)
    add_custom_command(OUTPUT ${pictures}
        COMMAND zomar_icon_pictures ${pictures} ${window_pngs}
        DEPENDS zomar_icon_pictures ${window_pngs}
        COMMENT "Window icon pictures"
        VERBATIM)
    target_sources(${target} PRIVATE ${pictures} ${pngs})
    set(ZOMAR_ICON_DIR ${ZOMAR_ICON_DIR} PARENT_SCOPE)
endfunction()
