# The updater's skin, built into the bundle's Contents/Resources/skin/{stylesheets,pictures,fonts}
# and, as the fallback when the bundle has no skin, into the program as compiled resources:
#   - the style sheet, as written;
#   - the pictures, rendered from their SVG sources by rsvg-convert at the sizes the SVGs give
#     (the sizes the sheet uses); the wheel's twelve frames and the button faces come from
#     templates;
#   - Liberation Sans (regular as the default font, TTFd resource 1, and bold), copied from
#     Debian's fonts-liberation2 with its licence.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(ZV_LIBERATION_DIR /usr/share/fonts/truetype/liberation2 CACHE PATH "Folder of the Liberation Sans fonts")
set(ZV_LIBERATION_LICENSE /usr/share/doc/fonts-liberation2/copyright CACHE FILEPATH "Licence of the Liberation fonts")

# zv_updater_skin(<bundle target>)
function(zv_updater_skin target)
  set(skin ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(svg_dir ${CMAKE_CURRENT_BINARY_DIR}/skin/svg)
  set(png_dir ${CMAKE_CURRENT_BINARY_DIR}/skin/pictures)
  file(MAKE_DIRECTORY ${svg_dir} ${png_dir})

  file(GLOB plain_svgs CONFIGURE_DEPENDS ${skin}/pictures/*.svg)
  set(svgs ${plain_svgs})

  # The wheel: frame n is frame 0 turned by n x 30 degrees.
  foreach(n RANGE 11)
    math(EXPR ANGLE "${n} * 30")
    configure_file(${skin}/pictures/wheel.svg.in ${svg_dir}/wheel-S${n}.svg @ONLY)
    list(APPEND svgs ${svg_dir}/wheel-S${n}.svg)
  endforeach()

  # Button faces: name, face, edge, focus ring (its opacity 0 hides it).
  set(buttons
    "button-default|#2563EB|#1D4FD8|#93B4F8|1"
    "button-default-over|#1D4FD8|#1A44B8|#93B4F8|1"
    "button-default-down|#1A44B8|#163A9C|#93B4F8|1"
    "button|#E4E7EC|#C7CCD5|#FFFFFF|0"
    "button-over|#D6DAE1|#B9BFC9|#FFFFFF|0"
    "button-down|#C7CCD5|#A3AAB5|#FFFFFF|0"
    "button-disabled|#EEF0F3|#E4E7EC|#FFFFFF|0")
  foreach(button ${buttons})
    string(REPLACE "|" ";" fields "${button}")
    list(GET fields 0 name)
    list(GET fields 1 FACE)
    list(GET fields 2 EDGE)
    list(GET fields 3 RING)
    list(GET fields 4 RING_OPACITY)
    configure_file(${skin}/pictures/button.svg.in ${svg_dir}/${name}.svg @ONLY)
    list(APPEND svgs ${svg_dir}/${name}.svg)
  endforeach()
  set(title_buttons "title-button-over|#2E3947|#3A4656" "title-button-down|#3A4656|#4A5668")
  foreach(button ${title_buttons})
    string(REPLACE "|" ";" fields "${button}")
    list(GET fields 0 name)
    list(GET fields 1 FACE)
    list(GET fields 2 EDGE)
    configure_file(${skin}/pictures/title-button.svg.in ${svg_dir}/${name}.svg @ONLY)
    list(APPEND svgs ${svg_dir}/${name}.svg)
  endforeach()

  foreach(svg ${svgs})
    get_filename_component(name ${svg} NAME_WE)
    set(png ${png_dir}/${name}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${RSVG_CONVERT} --format png --output ${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Skin picture ${name}.png")
    zv_bundle_resource(${target} SOURCE ${png} DESTINATION skin/pictures/${name}.png)
    zv_compiled_resource(${target} FILE ${png} NAME ${name}.png)
  endforeach()

  set(sheet ${skin}/FirmwareUpdaterStyles.txt)
  zv_bundle_resource(${target} SOURCE ${sheet} DESTINATION skin/stylesheets/FirmwareUpdaterStyles.txt)
  zv_compiled_resource(${target} FILE ${sheet} NAME FirmwareUpdaterStyles.txt)

  foreach(font LiberationSans-Regular.ttf LiberationSans-Bold.ttf)
    set(file ${ZV_LIBERATION_DIR}/${font})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file} is missing: run scripts/setup (Debian package fonts-liberation2)")
    endif()
    zv_bundle_resource(${target} SOURCE ${file} DESTINATION skin/fonts/${font})
    zv_compiled_resource(${target} FILE ${file} NAME ${font})
  endforeach()
  zv_bundle_resource(${target} SOURCE ${ZV_LIBERATION_LICENSE} DESTINATION skin/fonts/LICENSE-Liberation.txt)
  # The default font is the resource of type TTFd and id 1.
  set(default_font ${ZV_LIBERATION_DIR}/LiberationSans-Regular.ttf)
  zv_bundle_resource(${target} SOURCE ${default_font} DESTINATION ResourceMap/TTFd/1.LiberationSans-Regular)
  zv_compiled_resource(${target} FILE ${default_font} TYPE TTFd INDEX 1)
endfunction()
