// Display adapter detection, as a DOS graphics library's detection routine
// reports it.
#pragma once

namespace pc {

class Machine;

// The adapter class (1 CGA, 2 MCGA, 3 EGA, 4 EGA64, 5 EGAMONO, 7 HERCMONO,
// 9 VGA, ...), negative when nothing is found.
int DetectAdapterClass(Machine& machine);
// 0 none, 1 Hercules, 2 Hercules Plus, 3 InColor.
int HerculesModel(Machine& machine);

}  // namespace pc
