# shellcheck shell=bash
# Sourced by the scripts that copy a build's program folder: what the build puts into bin/.
# shellcheck disable=SC2034 # used by the scripts that source this
program_names=(TorvikQuellbrook TorvikQuellbrookSch TorvikQBKHelper QBK_MailSender)

# The help file the build compiles from src/TorvikQuellbrook/help/.
help_file_name="Help- Torvik Quellbrook.chm"

# The resources the build puts beside the programs, one name a line (names may hold spaces).
program_resources() { # SOURCE_ROOT BIN
  local resource name
  for resource in "$1"/src/TorvikQuellbrook/res/*; do
    name=$(basename "$resource")
    if [ -f "$2/$name" ]; then echo "$name"; fi
  done
  if [ -f "$2/$help_file_name" ]; then echo "$help_file_name"; fi
}
