#pragma once
// The checks' tests start from one small adventure that can be finished.
#include <map>
#include <string>

namespace morvask::test {

// A village with a door to a cave; in the cave a rock door before the
// Ending, and a ladder back up. UTF-8 names and texts.
inline std::map<std::string, std::string> Finishable() {
  return {
      {"Enemy.txt", "スライム=m,5,3,1,2\n"},
      {"Map1.txt", "hhhhhhh\nhSaaaDh\nhhhhhhh\n"},
      {"Map1Def.txt", "DefX=2\nDefY=1\nS=l,Mes,\"ひがし に どうくつ\"\nD=e,Jump,Cave,1,1\n"},
      {"Cave.txt", "hhhhhhh\nhaaGaEh\nhUhhhhh\n"},
      {"CaveDef.txt", "DefX=1\nDefY=1\nG=z,Change,,,a\nE=g,Ending\nU=f,Jump,Map1,4,1\n"},
  };
}

}  // namespace morvask::test
