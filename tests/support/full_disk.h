// Filling the small disk that holds the game folder, for the rows that need a full disk.
#pragma once

namespace testing_support {

// Fills the disk that holds the game folder, which must be a small one made for the purpose
// (scripts/lib/run_on_full_disk.sh makes one): a disk that still takes a mebibyte is left as
// it was. Null when the disk is full; otherwise why the row cannot run here.
const char* fillTheDisk();

}  // namespace testing_support
