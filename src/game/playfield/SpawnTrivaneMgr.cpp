// Level generation, the item pool and the look-ups of items by kind.
#include "game/playfield/SpawnTrivaneMgr.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/Messages.h"
#include "game/playfield/GamePlayMgr.h"
#include "game/playfield/ReScaleSize.h"
#include "game/playfield/TurnTray.h"
#include "game/state/GameConfigMgr.h"
#include "game/state/GameDataMgr.h"

namespace Ostrel::Trivane {

using Engine::GameObject;
using Engine::ObjectRef;
using Engine::Vec3;

namespace {

void RemoveFirst(std::vector<ObjectRef>& list, GameObject* obj) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->Get() == obj) {
      list.erase(it);
      return;
    }
}

std::size_t DistinctNames(const std::vector<const Engine::Prefab*>& catalogue) {
  std::vector<std::string> names;
  for (auto* p : catalogue)
    if (p && std::find(names.begin(), names.end(), p->name) == names.end()) names.push_back(p->name);
  return names.size();
}

}  // namespace

void SpawnTrivaneMgr::Load_Resource() {
  _array_Match_Object.clear();
  for (auto& prefab : GetRuntime().Content().LoadAll<Engine::Prefab>(Path_Match_Object))
    if (prefab && prefab->build) _array_Match_Object.push_back(prefab);
}

void SpawnTrivaneMgr::Spawn_Object_Match(int number, int level) {
  if (_array_Match_Object.empty()) Load_Resource();
  // The kinds this level draws from, in catalogue order: those that join later levels are left out, so the
  // draws of earlier levels are the same as before those kinds were added.
  std::vector<const Engine::Prefab*> drawn;
  drawn.reserve(_array_Match_Object.size());
  const auto& resources = GetRuntime().Content();
  for (auto& prefab : _array_Match_Object) {
    auto levels = resources.Load<MatchObjectLevels>(std::string(Path_Match_Object) + "/" + prefab->name);
    if (!levels || int64_t(levels->firstLevel) <= int64_t(level) + 1) drawn.push_back(prefab.get());
  }
  Func_Reset();
  GamePlayMgr* play = _gamePlayMgr.Get();
  // A wave change still pending from the level left behind must not run into the new level's first wave.
  if (play) {
    play->CancelInvoke(Msg::Continue_Turn);
    play->CancelInvoke(Msg::Complete_Turn_Play);
  }

  m_listMatched.clear();
  m_listNameObjectCreated.clear();
  if (play) play->m_Level_List_Items.clear();
  m_listNowMatch.clear();

  auto& random = GetRuntime().Rng();
  ReScaleSize* layout = play ? play->_reScaleSize.Get() : nullptr;
  GameObject* content = m_Trans_Content_3D.Get();
  const std::size_t kinds = DistinctNames(drawn);
  const int catalogueSize = int(drawn.size());

  int made = 0;
  int total = 0;
  while (made < number && total <= Max_Obj_Spawer) {
    // Every turn needs a kind of its own; with none left the draw below could never end.
    if (m_listNameObjectCreated.size() >= kinds) {
      Engine::Log::Warning("no unused item kind left in the catalogue of " + std::to_string(kinds) +
                           " kinds: the level stops at " + std::to_string(made) + " of " +
                           std::to_string(number) + " turns");
      break;
    }
    const int firstDraw = random.Range(2, 7);
    std::string kind;
    const Engine::Prefab* prefab = nullptr;
    do {
      prefab = drawn[std::size_t(random.Range(0, catalogueSize))];
      kind = prefab->name;
    } while (std::find(m_listNameObjectCreated.begin(), m_listNameObjectCreated.end(), kind) !=
             m_listNameObjectCreated.end());
    m_listNameObjectCreated.push_back(kind);

    int count = firstDraw;
    for (int k = 0; k < count; ++k) {
      GameObject* item = Get_Pool_Object(kind);
      if (!item) {
        item = &prefab->build(GetWorld(), content);
        item->SetName(kind);
        ++numberCreated_;
      }
      if (k == 0) {
        auto* renderer = item->GetComponent<Engine::MeshRenderer>();
        Vec3 size = renderer && renderer->mesh ? renderer->mesh->Size() : Vec3{};
        if (std::sqrt(size.x * size.x + size.z * size.z) > 0.4f) count = random.Range(2, 5);
      }
      m_listNowMatch.emplace_back(item);
      item->SetActive(true);
      if (auto* body = item->GetComponent<Engine::Rigidbody>()) {
        // A pooled item may have been held (kinematic, no gravity) when its level ended.
        body->SetKinematic(false);
        body->SetUseGravity(true);
        body->SetAngularVelocity({0, 0, 0});
        body->SetVelocity({0, 0, 1.2f});
      }
      const float s = GameConfigMgr::_ScaleSpawnDefault;
      item->SetLocalScale({s, s, s});
      float ex = random.Range(0.0f, 360.0f);
      float ey = random.Range(0.0f, 360.0f);
      float ez = random.Range(0.0f, 360.0f);
      item->SetEulerAngles({ex, ey, ez});
      item->SetPosition(layout ? layout->Return_Position_Object_Spawn(k) : Vec3{0, 3, 0});
    }
    if (play) play->m_Level_List_Items.emplace_back(kind, count);
    total += firstDraw;
    ++made;
  }
}

void SpawnTrivaneMgr::Func_Reset() {
  // Items still on the playfield go back to the pool too: abandoning them would grow the scene at every
  // retry.
  for (auto& ref : m_listNowMatch)
    if (GameObject* item = ref.Get()) {
      item->SetActive(false);
      Add_Pool_Object(item);
    }
  for (auto& ref : m_listMatched)
    if (GameObject* item = ref.Get()) {
      item->SetActive(false);
      Add_Pool_Object(item);
    }
}

GameObject* SpawnTrivaneMgr::Get_Pool_Object(const std::string& nameItem) {
  const std::string want = Trim(nameItem);
  for (auto it = m_List_Object_Pooling.begin(); it != m_List_Object_Pooling.end();) {
    GameObject* item = it->Get();
    if (!item) {
      it = m_List_Object_Pooling.erase(it);
      continue;
    }
    if (Trim(item->Name()) == want) {
      m_List_Object_Pooling.erase(it);
      return item;
    }
    ++it;
  }
  return nullptr;
}

void SpawnTrivaneMgr::Add_Pool_Object(GameObject* objAdd) {
  if (!objAdd) return;
  for (auto& ref : m_List_Object_Pooling)
    if (ref.Get() == objAdd) return;
  m_List_Object_Pooling.emplace_back(objAdd);
}

void SpawnTrivaneMgr::Remove_Match_Object(GameObject* objRemove) {
  if (!objRemove) return;
  RemoveFirst(m_listNowMatch, objRemove);
  m_listMatched.emplace_back(objRemove);
}

GameObject* SpawnTrivaneMgr::Get_Object_With_Name(const std::string& name) const {
  const bool any = Trim(name).empty();
  for (auto& ref : m_listNowMatch)
    if (GameObject* item = ref.Get())
      if (any || Trim(item->Name()) == name) return item;
  return nullptr;
}

std::vector<GameObject*> SpawnTrivaneMgr::Get_Array_Object_With_Name(const std::string& name,
                                                                     int number) const {
  std::vector<GameObject*> out;
  for (auto& ref : m_listNowMatch) {
    GameObject* item = ref.Get();
    if (!item || Trim(item->Name()) != name) continue;
    out.push_back(item);
    if (--number < 1) break;
  }
  return out;
}

void SpawnTrivaneMgr::Func_Return_Lost_Object() {
  GamePlayMgr* play = _gamePlayMgr.Get();
  ReScaleSize* layout = play ? play->_reScaleSize.Get() : nullptr;
  if (!layout || !layout->Return_Is_Fitted()) return;
  // Only the physics moves items on their own (a move made by the game wakes the item's body, so the next
  // step moves it): with no body moved this frame and the same fit, every item is where it was last seen.
  const bool sameFit = layout->bottom_Left == checkedBottomLeft_ && layout->top_Right == checkedTopRight_;
  if (sameFit && !GetRuntime().Physics().MovedThisFrame()) return;
  // Just after a new fit (a turned or resized screen), an item the moved walls left outside is outside.
  const float margin = sameFit ? ReScaleSize::Lost_Margin : 0.0f;
  checkedBottomLeft_ = layout->bottom_Left;
  checkedTopRight_ = layout->top_Right;
  for (auto& ref : m_listNowMatch) {
    GameObject* item = ref.Get();
    if (!item || !item->ActiveInHierarchy()) continue;
    if (layout->Return_Is_In_Playfield(item->Position(), margin)) continue;
    auto* body = item->GetComponent<Engine::Rigidbody>();
    if (body && body->IsKinematic()) continue;  // held: the drag area keeps it in
    // An item lost off the playfield would leave its turn unfinishable; drop it back in from above.
    Engine::Log::Info("Return " + item->Name());
    item->SetPosition(layout->Return_Position_Object_Spawn(0));
    if (body) {
      body->SetVelocity({0, 0, 0});
      body->SetAngularVelocity({0, 0, 0});
    }
  }
}

void SpawnTrivaneMgr::Update() { Func_Return_Lost_Object(); }

}  // namespace Ostrel::Trivane
