# shellcheck shell=bash
# Sourced by the benchmarks that run the program on one shape of template.
# shape_folder WORK DATA SHAPE SIZE: makes WORK afresh with the shape's
# template of SIZE MB from DATA and a one-line other template, and sets
# `template` and `output` to the big template's name and its output's.
# shellcheck disable=SC2034  # template and output are the caller's
shape_folder() {
  local work=$1 data=$2 shape=$3 size=$4
  rm -rf "$work" && mkdir -p "$work"
  # A workspace template is the big one of its shape; the other is one line.
  if [ "$shape" = xml_workspace ]; then
    template=ProgA.eww output=Motor.eww; printf 'x.d79\r\n' >"$work/ProgA.ewp"
  else
    template=ProgA.ewp output=Motor.ewp; printf 'w.ewp\r\n' >"$work/ProgA.eww"
  fi
  cp "$data/${shape}_${size}M.ewp" "$work/$template"
}
