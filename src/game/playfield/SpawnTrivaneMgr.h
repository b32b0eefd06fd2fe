// Makes each level's turns and items from the catalogue and keeps every item it made, pooled for reuse.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"

namespace Ostrel::Trivane {

class GamePlayMgr;

// Kept beside a template under SpawnTrivaneMgr::Path_Match_Object (same path) when its kind joins the draw
// only from a later level: new kinds can be added without changing the levels before them.
struct MatchObjectLevels {
  int firstLevel = 1;  // counted from 1, as the player sees it
};

class SpawnTrivaneMgr : public Engine::Component {
 public:
  static constexpr int Max_Obj_Spawer = 100;
  // Every turn adds at least 2 to the running total that Max_Obj_Spawer caps, so no level has more turns.
  static constexpr int Max_Turns = Max_Obj_Spawer / 2 + 1;
  static constexpr const char* Path_Match_Object = "MatchObject";

  Engine::ObjectRef m_Trans_Content_3D;
  Engine::Ref<GamePlayMgr> _gamePlayMgr;
  std::vector<Engine::ObjectRef> m_List_Object_Pooling;  // a set: each item at most once
  std::vector<std::shared_ptr<Engine::Prefab>> _array_Match_Object;
  std::vector<Engine::ObjectRef> m_listNowMatch;
  std::vector<Engine::ObjectRef> m_listMatched;
  std::vector<std::string> m_listNameObjectCreated;

  // Makes a level of `number` turns. level is the level's index (0 for the first): kinds that join later
  // levels are left out of the draw.
  void Spawn_Object_Match(int number, int level = 0);
  void Load_Resource();
  void Func_Reset();
  Engine::GameObject* Get_Pool_Object(const std::string& nameItem);
  void Add_Pool_Object(Engine::GameObject* objAdd);
  void Remove_Match_Object(Engine::GameObject* objRemove);
  Engine::GameObject* Get_Object_With_Name(const std::string& name) const;
  std::vector<Engine::GameObject*> Get_Array_Object_With_Name(const std::string& name, int number) const;

  // Puts every item that has left the playfield (through the floor or past a wall) back over it.
  void Func_Return_Lost_Object();
  void Update() override;

  // Every item this spawner has made, pooled or not.
  std::size_t Return_Number_Object_Created() const { return numberCreated_; }

 private:
  std::size_t numberCreated_ = 0;
  // The playfield's fit when the items were last checked.
  Engine::Vec3 checkedBottomLeft_, checkedTopRight_;
};

}  // namespace Ostrel::Trivane
