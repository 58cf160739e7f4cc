# The runs of equal key cells of a recording, up to its end mark, as
# "CODE CELLS" lines; read from `od -An -v -tu1 FILE`.
{
  for (i = 1; i <= NF && !ended; i++) {
    if ($i == 50) ended = 1
    if (run && $i != code) { print code, run; run = 0 }
    if ($i >= 1 && $i <= 36) { code = $i; run++ }
  }
}
END { if (run) print code, run }
