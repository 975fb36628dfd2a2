// scenes: the scene functions the timeline calls. Each builds its scene's effect chain.
#pragma once

void part_01();
void part_03();
void part_05();
void part_07();
void part_09();
void part_11();
void part_13();
void part_14();
void part_15();
void part_16();
void part_17();
void part_19();
void part_21();
void part_22();
void part_23();
void part_24();
void part_25();
void part_27();
void part_29();
void part_31();
void part_33();
void part_35();
void part_37();
void part_41();
void part_45();
