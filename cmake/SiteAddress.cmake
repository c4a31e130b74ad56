# The check of a site address setting, apart from the settings themselves so that it can also run on its
# own (cmake -P) in the tests.
#
# A site address is compared, as text and by origin, with the addresses the web view reports, which are
# in the serialized form of the WHATWG URL Standard. An address is therefore accepted only when it is its
# own serialization: "https://", a lower-case host and the path "/". A host whose last label is a number
# (all digits, or "0x" and hexadecimal digits) is read as an IPv4 address, whose serialization is four
# decimal numbers from 0 to 255 without leading zeros: "https://10.0.0.1/" stays as it is, while
# "https://010.0.0.1/" becomes "https://8.0.0.1/", "https://1/" becomes "https://0.0.0.1/", and
# "https://staff.123/" is no URL at all.

set(_kavetta_label "[a-z0-9]([a-z0-9-]*[a-z0-9])?")
set(_kavetta_ipv4_number "(0|[1-9][0-9]?|1[0-9][0-9]|2[0-4][0-9]|25[0-5])")
set(_kavetta_ipv4 "${_kavetta_ipv4_number}\\.${_kavetta_ipv4_number}\\.${_kavetta_ipv4_number}\\.${_kavetta_ipv4_number}")

# Sets `out_var` to an empty text when `address` is its own serialization, else to what is wrong with it.
function(kavetta_site_address_problem address out_var)
  set(problem "")
  if(NOT address MATCHES "^https://(${_kavetta_label}(\\.${_kavetta_label})*)/$")
    set(problem "it is not of the form https://HOST/ with a lower-case host and no port, path, query or fragment")
  else()
    string(REGEX REPLACE "^https://(.*)/$" "\\1" host "${address}")
    string(REGEX MATCH "[^.]*$" last_label "${host}")
    if(last_label MATCHES "^([0-9]+|0x[0-9a-f]*)$"
       AND NOT host MATCHES "^${_kavetta_ipv4}$")
      string(CONCAT problem "a host whose last label is a number is an IPv4 address, written as four decimal "
                            "numbers from 0 to 255 without leading zeros")
    endif()
  endif()
  set(${out_var} "${problem}" PARENT_SCOPE)
endfunction()
