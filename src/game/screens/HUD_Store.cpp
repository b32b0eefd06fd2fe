// Building the store's entries, buying and applying backgrounds, and the free-coins video.
#include "game/screens/HUD_Store.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "game/screens/ScreenClose.h"
#include "game/state/GameDataMgr.h"
#include "game/state/GameMgr.h"
#include "game/state/SoundMgr.h"
#include "platform/AdsControl.h"

namespace Ostrel::Trivane {

using Engine::GameObject;

namespace {
// Sells and applies backgrounds out of the shared GameDataMgr, which holds the balance, the
// unlocked names and the current background. Awake builds the entries, and from then on an entry's
// label key is its status: Btn_Buy_Item reads that key to choose between a bounce, a switch and a
// purchase, and Set_Status writes the next one. A changed balance is announced through
// Event_Coin_Change, which leads back to Update_Coin while the store is enabled. The free coins
// take a longer way, from the video through the flying text of Effect_Earn_Coin, which credits
// them on landing.
GameDataMgr* Data(const Engine::World& world) {
  GameMgr* game = GameMgr::Instance(world);
  return game ? game->_gameDataMgr.get() : nullptr;
}
bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

// The saved name is kept only if it passes three tests: a texture carries it, it is in the
// unlocked list, and a current background is loaded. False covers two outcomes, the default put in
// its place or, without a default texture, nothing changed at all.
bool HUD_Store::Func_Check_Background(GameDataMgr& data) {
  const std::string saved = data.m_Name_BG_now;
  bool known = false;
  for (auto& t : data._array_BG) known |= t && t->name == saved;
  if (known && Contains(data.m_Name_BG_Active, saved) && data.m_Background_Now) return true;
  Engine::Log::Warning("saved background \"" + Engine::Log::Excerpt(saved) +
                       "\" is not an unlocked background; using " + Default_BG);
  if (!data.Find_BG(Default_BG)) {
    Engine::Log::Warning(std::string("no background texture named ") + Default_BG);
    return false;
  }
  // Unlocked before it becomes current, because an entry counts as current only when its name is
  // in the unlocked list too.
  if (!Contains(data.m_Name_BG_Active, Default_BG)) data.Event_Unlock_BG(Default_BG);
  data.m_Name_BG_now = Default_BG;
  data.Event_BG_Change.Invoke(Default_BG);
  return false;
}

// An entry's first child is its plate. The image is taken from that child itself, since the image
// on the entry is the thumbnail.
Engine::Image* HUD_Store::Return_Plate(GameObject& entry) {
  GameObject* plate = entry.ChildCount() > 0 ? entry.Child(0) : nullptr;
  return plate ? plate->GetComponent<Engine::Image>() : nullptr;
}

Engine::Text* HUD_Store::Return_Label(GameObject& entry) {
  GameObject* plate = entry.ChildCount() > 0 ? entry.Child(0) : nullptr;
  return plate ? plate->GetComponentInChildren<Engine::Text>(true) : nullptr;
}

// Runs before each opening and picks up a balance that changed while the store was closed and not
// subscribed.
void HUD_Store::Init() {
  if (GameDataMgr* data = Data(GetWorld())) Update_Coin(data->m_Number_Coin);
}

void HUD_Store::Awake() {
  Init();
  if (m_Btn_Get_Coin) m_Btn_Get_Coin->AddListener(this, &HUD_Store::Click_Get_Coin);
  if (m_Btn_Home) m_Btn_Home->AddListener(this, &HUD_Store::Click_Home);
  Create_BG_Item_Menu();
}

// The flag keeps the coin listener from being added twice. The effect text starts at scale zero,
// so it stays unseen until Effect_Earn_Coin makes it grow.
void HUD_Store::OnEnable() {
  clockHold_.Hold(GetWorld());
  GameDataMgr* data = Data(GetWorld());
  if (m_BG_Image && data) m_BG_Image->texture = data->m_Background_Now;
  if (data && !coinSubscribed_) {
    data->Event_Coin_Change.Add(this, &HUD_Store::Update_Coin);
    coinSubscribed_ = true;
  }
  if (m_Text_Coin_Effect) m_Text_Coin_Effect->Owner().SetLocalScale({0, 0, 0});
}

void HUD_Store::OnDisable() {
  // Comes before the early return, so the clock is released even when no coin listener was added.
  clockHold_.Release(GetWorld());
  if (!coinSubscribed_) return;
  coinSubscribed_ = false;
  // Quietly: at shutdown the game manager may be gone before the store.
  if (auto* game = GetWorld().FindComponent<GameMgr>(true))
    if (game->_gameDataMgr) game->_gameDataMgr->Event_Coin_Change.Remove(this, &HUD_Store::Update_Coin);
}

void HUD_Store::Update() {
  // The free-coins button only shows while a video can pay for it.
  if (!m_Btn_Get_Coin) return;
  AdsControl* ads = AdsControl::Instance(GetWorld());
  bool ready = ads && ads->Is_Reward_Ready();
  // Availability is polled each frame, but the button is touched only when it differs from what is
  // shown.
  if (m_Btn_Get_Coin->Owner().ActiveSelf() != ready) m_Btn_Get_Coin->Owner().SetActive(ready);
}

void HUD_Store::Update_Coin(int number) {
  if (m_Text_Coin) m_Text_Coin->Localize("coins", {{"n", std::to_string(number)}});
}

void HUD_Store::Create_BG_Item_Menu() {
  GameDataMgr* data = Data(GetWorld());
  // One build per store, as a second pass would double the entries. Without the data the flag
  // stays clear.
  if (built_ || !data) return;
  built_ = true;
  m_nowItemBg = nullptr;
  GameObject* content = m_Content_Item_BG ? &m_Content_Item_BG->Owner() : nullptr;
  for (std::size_t i = 0; i < data->_array_BG.size(); ++i) {
    GameObject* entry = nullptr;
    // The first background takes the entry already in the layout and the others get copies under
    // the content node: with three backgrounds, index 0 uses Item_BG_Default and 1 and 2 are
    // built.
    if (i == 0) {
      entry = Item_BG_Default.Get();
    } else if (m_Prefab_Item_BG && content) {
      entry = &m_Prefab_Item_BG->build(GetWorld(), content);
    }
    if (!entry) {
      Engine::Log::Warning("the store has no entry template");
      return;
    }
    Setup_Item_BG(data->_array_BG[i], *entry);
  }
}

// The status passed here is also the text key, so changing the wording of a label belongs in the
// texts, not in the key that Btn_Buy_Item compares.
void HUD_Store::Set_Status(GameObject& entry, const Engine::Sprite& plate, const std::string& status,
                           Engine::TextArgs args) {
  if (Engine::Image* image = Return_Plate(entry)) image->sprite = plate;
  if (Engine::Text* text = Return_Label(entry)) text->Localize(status, std::move(args));
}

void HUD_Store::Setup_Item_BG(const std::shared_ptr<const Engine::Texture>& texture2D,
                              GameObject& objInstance) {
  GameDataMgr* data = Data(GetWorld());
  if (!texture2D || !data) return;
  const std::string name = texture2D->name;
  objInstance.SetName(name);  // the driver finds entries by their background's name
  if (auto* button = objInstance.GetComponent<Engine::Button>()) {
    // The handler keeps its own copy of the name and a reference to the entry, not a pointer, so
    // Btn_Buy_Item can find out that the entry is gone.
    Engine::ObjectRef entry(&objInstance);
    button->AddListener(this, [name, entry](HUD_Store& self) { self.Btn_Buy_Item(name, entry); });
  }
  if (auto* thumb = objInstance.GetComponent<Engine::Image>()) {
    const Engine::Sprite* sprite = Return_Sprite_With_Name(name);
    thumb->sprite = sprite ? *sprite : Engine::Sprite{};
  }
  // Being current requires being unlocked: a saved name that is missing from the unlocked list
  // falls through to the price.
  if (Contains(data->m_Name_BG_Active, name) && name == data->m_Name_BG_now) {
    Set_Status(objInstance, m_Sprite_Active, Status_Current);
    m_nowItemBg = Engine::ObjectRef(&objInstance);
  } else if (Contains(data->m_Name_BG_Active, name)) {
    Set_Status(objInstance, m_Sprite_Enable, Status_Active);
  } else {
    Set_Status(objInstance, m_Sprite_Unlock, Status_Price, {{"n", std::to_string(Price_BG)}});
  }
}

// A sprite matches if its name contains the background's name anywhere, and the first match in
// list order wins. The result points into the list, so it must not be kept across a change of the
// list.
const Engine::Sprite* HUD_Store::Return_Sprite_With_Name(const std::string& name) const {
  for (auto& sprite : _list_Sprite_BG)
    if (sprite.name.find(name) != std::string::npos) return &sprite;
  return nullptr;
}

// Three chained steps of 0.1 s each, up to 1.5, back to 0.85 and to rest at 1, so 0.3 s in all.
// Each step looks the target up again through the reference.
void HUD_Store::Bounce(GameObject* target) {
  if (!target || GetRuntime().Clock().reducedMotion) return;  // the thud alone says it
  Engine::ObjectRef ref(target);
  ScaleTo(target, {1.5f, 1.5f, 1.5f}, 0.1f, [this, ref] {
    ScaleTo(ref.Get(), {0.85f, 0.85f, 0.85f}, 0.1f, [this, ref] {
      ScaleTo(ref.Get(), {1, 1, 1}, 0.1f, nullptr);
    });
  });
}

void HUD_Store::Btn_Buy_Item(const std::string& bgUnlock, Engine::ObjectRef objNow) {
  GameObject* entry = objNow.Get();
  GameDataMgr* data = Data(GetWorld());
  if (!entry || !data) return;
  Engine::Text* label = Return_Label(*entry);
  if (!label) return;
  // The label's key is the entry's status, whatever language shows it.
  const std::string& status = label->key;
  // The status refers to the label's live key, which Set_Status rewrites. Each branch therefore
  // returns before another comparison could see the new value.
  if (status == Status_Current) {
    GameObject* plate = entry->ChildCount() > 0 ? entry->Child(0) : nullptr;
    Bounce(plate && plate->ChildCount() > 0 ? plate->Child(0) : nullptr);
    return;
  }
  if (status == Status_Active) {
    // Without a current entry (a saved background that was not valid) there is nothing to relabel.
    if (GameObject* current = m_nowItemBg.Get()) Set_Status(*current, m_Sprite_Enable, Status_Active);
    Set_Status(*entry, m_Sprite_Active, Status_Current);
    m_nowItemBg = objNow;
    data->Event_BG_Change.Invoke(bgUnlock);
    // Set after the event, so the preview shows the background that is current once the listeners
    // have run.
    if (m_BG_Image) m_BG_Image->texture = data->m_Background_Now;
    return;
  }
  if (status != Status_Price) return;
  const int price = Price_BG;  // what the entry's label shows
  // The exact price is enough: 500 coins buy and leave 0, while 499 only bounce the balance. A
  // purchase unlocks without applying, so the entry turns to Status_Active and a second press
  // makes it current.
  if (data->m_Number_Coin >= price) {
    // The price and the background reach the disk together: a game that ends between them loses neither.
    Engine::KeyValues::Batch together(GetRuntime().Store());
    data->m_Number_Coin -= price;
    data->Event_Coin_Change.Invoke(data->m_Number_Coin);
    Set_Status(*entry, m_Sprite_Enable, Status_Active);
    data->Event_Unlock_BG(bgUnlock);
    if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Purchase);
  } else {
    Bounce(m_Text_Coin ? &m_Text_Coin->Owner() : nullptr);
    // Too few coins: the refusal's thud with the balance's bounce.
    if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Refuse);
  }
}

// The previous flight left the effect text at the balance, so it goes back to its origin before
// the next one.
void HUD_Store::Click_Get_Coin() {
  if (m_Text_Coin_Effect)
    if (auto* rect = m_Text_Coin_Effect->Owner().GetComponent<Engine::RectTransform>())
      rect->SetAnchoredPosition({0, 0});
  AdsControl* ads = AdsControl::Instance(GetWorld());
  if (!ads) return;
  ads->Show_Reward(*this, [this] { Effect_Earn_Coin(); });
}

void HUD_Store::Effect_Earn_Coin() {
  if (!m_Text_Coin_Effect) return;
  GameObject* effect = &m_Text_Coin_Effect->Owner();
  effect->SetActive(true);
  // Looks the text up afresh for each step, since it may be gone by the time an earlier step ends.
  auto fx = [this] { return m_Text_Coin_Effect ? &m_Text_Coin_Effect->Owner() : nullptr; };
  ScaleTo(effect, {1.2f, 1.2f, 1.2f}, 0.1f, [this, fx] {
    // Same scale as the step before, so this one just holds the text at full size for 0.1 s.
    ScaleTo(fx(), {1.2f, 1.2f, 1.2f}, 0.1f, [this, fx] {
      GameObject* target = fx();
      if (!target) return;
      Engine::Vec3 to = m_Text_Coin ? m_Text_Coin->Owner().Position() : target->Position();
      // Shrinking and flying start together and last equally long; only the flight carries the
      // callback, so the coins are credited once, about 0.45 s after the start.
      ScaleTo(target, {0.1f, 0.1f, 0.1f}, 0.25f, nullptr);
      MoveToPos(target, to, 0.25f, [this, fx] {
        if (GameObject* t = fx()) t->SetActive(false);
        if (GameDataMgr* data = Data(GetWorld())) {
          // Added in 64 bits because a balance near the int limit would overflow before ClampToInt
          // could act.
          data->m_Number_Coin = ClampToInt(int64_t(data->m_Number_Coin) + Number_Coin_Add);
          data->Event_Coin_Change.Invoke(data->m_Number_Coin);
          if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Coin);
        }
      });
    });
  });
}

void HUD_Store::Click_Home() { Fire_Off(Owner()); }

// Built on the first call and shared from then on. The strings must match the node names in the
// layout. The thumbnail list _list_Sprite_BG is not bound here, so it has to be filled separately.
const Engine::NodeFields& HUD_Store::Fields() {
  static const Engine::NodeFields fields = [] {
    Engine::NodeFields f;
    f.Node("m_Text_Coin", &HUD_Store::m_Text_Coin);
    f.Node("m_Text_Coin_Effect", &HUD_Store::m_Text_Coin_Effect);
    f.Node("m_BG_Image", &HUD_Store::m_BG_Image);
    f.SpriteOf("m_Sprite_Active", &HUD_Store::m_Sprite_Active);
    f.SpriteOf("m_Sprite_Enable", &HUD_Store::m_Sprite_Enable);
    f.SpriteOf("m_Sprite_Unlock", &HUD_Store::m_Sprite_Unlock);
    f.Node("m_Content_Item_BG", &HUD_Store::m_Content_Item_BG);
    f.Node("Item_BG_Default", &HUD_Store::Item_BG_Default);
    f.TemplateOf("m_Prefab_Item_BG", &HUD_Store::m_Prefab_Item_BG);
    f.Node("m_Btn_Get_Coin", &HUD_Store::m_Btn_Get_Coin);
    f.Node("m_Btn_Home", &HUD_Store::m_Btn_Home);
    return f;
  }();
  return fields;
}

}  // namespace Ostrel::Trivane
