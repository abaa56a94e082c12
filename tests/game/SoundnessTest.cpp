// The soundness check that the match runner and the play-throughs make of every game they play:
// a sound game passes, and each fault it names is found alone.
#include <functional>

#include "game/GameRig.h"
#include "game/Soundness.h"
#include "game/UnitContainer.h"

namespace {

class Soundness : public GameRig {};

TEST_F(Soundness, NamesEachFaultItPromisesToFind) {
  Mission* m = nullptr;
  const struct {
    const char* what;
    std::function<void()> scene;
    std::string found;
  } cases[] = {
      {"a lorry with a tank inside, and a plane in the open",
       [&] {
         put(*m, L"lorry", 0, {3, 3});
         put(*m, L"tank", 0, {3, 3});
         put(*m, L"plane", 1, {5, 5});
       },
       ""},
      {"a lorry loaded past what it takes",
       [&] {
         put(*m, L"lorry", 0, {3, 3});
         for (int i = 0; i < 11; ++i) put(*m, L"tank", 0, {3, 3});
       },
       "a carrier loaded past what it takes at (3,3)"},
      // A load cuts a value past its type's maximum, as for a changed unit script.
      {"a plane with more fuel than its type holds", [&] { put(*m, L"plane", 0, {5, 5})->fuel = 9; },
       "the loaded mission saves differently"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m = newMission(MapSingle, {{0, PlayerHuman, 0, L"Ann"}, {1, PlayerComputer, 1, L"Cid"}});
    play(m);
    c.scene();
    m->updateVisibility();  // as every order leaves it
    EXPECT_EQ(unsoundnessNow(*m, path("saved.bim"), path("again.bim")), c.found);
  }
}

}  // namespace
