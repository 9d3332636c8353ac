# The help's "Exit status:" heading, which help2man makes a subsection of the
# description, becomes a section of its own, as manual pages have it.
# usage: cmake -DPAGE=FILE -P exit_status_section.cmake
file(READ ${PAGE} text)
string(REPLACE ".SS \"Exit status:\"" ".SH \"EXIT STATUS\"" text "${text}")
file(WRITE ${PAGE} "${text}")
