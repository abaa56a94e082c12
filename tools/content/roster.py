#!/usr/bin/python3
"""The unit roster and the shop types: their numbers, the checks that keep them balanced, and the
writer of their scripts (data/scripts/units, data/scripts/shops), of their texts
(data/scripts/strings/units.xml) and of the tables in tools/content/roster.md.

Run it from anywhere:  /usr/bin/python3 tools/content/roster.py
Then redraw the sheets (draw_units.py) and rebuild data/checkfile.bin (the mkcheckfile tool).
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DATA = os.path.join(ROOT, "data")
sys.path.insert(0, HERE)

from unit_texts import GUIDE_PHRASES, LANGUAGES, SHOP_TEXTS, TARGET_WORDS, UNIT_TEXTS, WEAPON_TEXTS  # noqa: E402

# Move costs by terrain: plains, forest, water_shallow, water, water_deep, hills, swamp, rocks.
# -1 closes a terrain; the where_move words close most of them already, -1 says so in the script.
COSTS = {
    "foot":   (1, 1, -1, -1, -1, 1.5, 1.5, -1),
    "wheels": (1, 2, -1, -1, -1, 2, 3, -1),
    "tracks": (1, 1.5, -1, -1, -1, 1.5, 2, -1),
    "boat":   (-1, -1, 1, 1, 1, -1, -1, -1),
    "ship":   (-1, -1, -1, 1, 1, -1, -1, -1),
    "air":    (1, 1, 1, 1, 1, 1, 1, 1),
}
COST_KEYS = ("plains", "forest", "water_shallow", "water", "water_deep", "hills", "swamp", "rocks")

# Weapons: key -> (minrange, maxrange, power, maxammo, targets). The key is also the text key.
# "underwater" also hits surface ships and "highair" also low aircraft (the words match as substrings).
WEAPONS = {
    "WpnRifle":       (1, 1, 14, 12, "ground water"),
    "WpnSidearm":     (1, 1, 12, 10, "ground water"),
    "WpnAtRocket":    (1, 2, 42, 4, "ground water"),
    "WpnManpads":     (1, 2, 40, 4, "air"),
    "WpnMg":          (1, 1, 18, 10, "ground water air"),
    "WpnRecoilless":  (1, 1, 32, 6, "ground water"),
    "WpnLightGun":    (1, 1, 40, 10, "ground water"),
    "WpnTankGun":     (1, 1, 56, 8, "ground water"),
    "WpnHeavyGun":    (1, 1, 66, 6, "ground water"),
    "WpnHowitzer":    (2, 4, 50, 6, "ground water"),
    "WpnRockets":     (3, 6, 62, 3, "ground water"),
    "WpnFlak":        (1, 2, 44, 8, "air"),
    "WpnSam":         (2, 5, 56, 4, "highair"),
    "WpnShipMissile": (2, 5, 64, 4, "water"),
    "WpnAsat":        (1, 8, 64, 3, "space"),
    "WpnAutocannon":  (1, 1, 26, 10, "water ground air"),
    "WpnNavalGun":    (1, 2, 44, 8, "water ground"),
    "WpnAswRockets":  (1, 2, 46, 4, "underwater"),
    "WpnShipSam":     (1, 3, 38, 6, "highair"),
    "WpnBattleGuns":  (2, 5, 62, 6, "water ground"),
    "WpnSecondary":   (1, 1, 30, 10, "water ground air"),
    "WpnTorpedo":     (1, 2, 60, 6, "underwater"),
    "WpnCiws":        (1, 1, 26, 10, "highair"),
    "WpnAirCannon":   (1, 1, 36, 8, "air"),
    "WpnAam":         (1, 2, 48, 6, "highair"),
    "WpnAamShort":    (1, 1, 30, 4, "highair"),
    "WpnBombs":       (1, 1, 48, 4, "ground water"),
    "WpnHeavyBombs":  (1, 1, 70, 4, "ground water"),
    "WpnTailGun":     (1, 1, 18, 8, "highair"),
    "WpnAtgm":        (1, 2, 48, 6, "ground water"),
    "WpnChinGun":     (1, 1, 18, 10, "ground water air"),
    "WpnAirTorpedo":  (1, 1, 56, 2, "underwater"),
    "WpnGunPod":      (1, 1, 18, 8, "water air"),
    # Tools: charges instead of shots; refuel spends one charge per missing fuel.
    "ToolRepair":     (0, 1, 0, 4, "repair"),
    "ToolAmmo":       (0, 1, 0, 6, "reammo"),
    "ToolFuel":       (0, 1, 0, 200, "refuel"),
}

INFANTRY = "alpha thistle bramble"
LAND_CARGO = ("alpha thistle bramble ferret badger bison anvil boulder torrent vane squall lantern cinder mole "
              "quarry ember rook bastion flint")
AIR_CARGO = "tern delta drake heron pelican gannet"


def unit(name, role, shop, domain, costs, move, fuel, sight, armor, weight, energy, material, weapons,
         flags="", supply="", capacity=0, carry="", jamming=0, troopers=10, sound=None, initiative=None):
    return dict(name=name, role=role, shop=shop, domain=domain, costs=costs, move=move, fuel=fuel, sight=sight,
                armor=armor, weight=weight, energy=energy, material=material, weapons=weapons, flags=flags,
                supply=supply, capacity=capacity, carry=carry, jamming=jamming, troopers=troopers, sound=sound,
                initiative=initiative)


# The 35 types the game preloads, in its order. energy is paid from the owner's account, material
# from the producing shop's stock; a shop repairs one trooper for one of each.
ROSTER = [
    unit("alpha", "rifle squad: cheap, captures", "factory", "ground", "foot", 3, 40, 3, 14, 10, 4, 2,
         ["WpnRifle"], flags="capture"),
    unit("anvil", "heavy tank", "factory", "ground", "tracks", 4, 40, 3, 46, 40, 16, 8,
         ["WpnHeavyGun", "WpnMg"], flags="tracks"),
    unit("badger", "light tank", "factory", "ground", "tracks", 7, 50, 3, 24, 20, 9, 4,
         ["WpnLightGun"], flags="tracks"),
    unit("bastion", "coastal missile battery", "factory", "ground", "wheels", 3, 30, 3, 20, 35, 12, 6,
         ["WpnShipMissile", "WpnSidearm"], flags="slow"),
    unit("bison", "main battle tank", "factory", "ground", "tracks", 5, 50, 3, 34, 30, 12, 6,
         ["WpnTankGun", "WpnMg"], flags="tracks"),
    unit("boulder", "self-propelled howitzer", "factory", "ground", "tracks", 4, 40, 3, 14, 30, 11, 5,
         ["WpnHowitzer"], flags="slow tracks"),
    unit("bramble", "air-defence squad, captures", "factory", "ground", "foot", 3, 40, 3, 14, 10, 6, 3,
         ["WpnManpads", "WpnSidearm"], flags="capture"),
    unit("cinder", "jammer vehicle", "factory", "ground", "wheels", 6, 50, 3, 14, 20, 8, 4,
         ["WpnMg"], jamming=4),
    unit("condor", "strategic bomber, climbs", "airfield", "highair", "air", 9, 60, 3, 28, 30, 18, 9,
         ["WpnHeavyBombs", "WpnTailGun"], flags="climb", jamming=2),
    unit("cormorant", "patrol boat", "shipyard", "shallowwater deepwater", "boat", 9, 60, 4, 16, 20, 6, 4,
         ["WpnAutocannon"]),
    unit("delta", "interceptor, climbs", "airfield", "highair", "air", 12, 36, 4, 20, 18, 12, 6,
         ["WpnAam"], flags="climb"),
    unit("drake", "fighter-bomber, climbs", "airfield", "highair", "air", 10, 40, 4, 22, 20, 13, 7,
         ["WpnBombs", "WpnAamShort"], flags="climb"),
    unit("dune runner", "raider buggy: fires and moves on", "factory", "ground", "wheels", 10, 50, 4, 14, 15, 8, 4,
         ["WpnRecoilless"], flags="moveafterfire"),
    unit("ember", "fuel truck", "factory", "ground", "wheels", 6, 80, 2, 10, 20, 5, 3,
         ["ToolFuel"], flags="refuel", supply="ground air"),
    unit("ferret", "scout car: fast, long sight", "factory", "ground", "wheels", 9, 60, 6, 14, 15, 8, 4,
         ["WpnMg"]),
    unit("flint", "anti-satellite launcher", "factory", "ground", "wheels", 4, 40, 3, 10, 25, 10, 6,
         ["WpnAsat"], flags="slow"),
    unit("gannet", "naval strike aircraft, sees submarines", "airfield", "air", "air", 10, 44, 5, 18, 18, 11, 6,
         ["WpnAirTorpedo", "WpnGunPod"], flags="see_uboat"),
    unit("glacier", "aircraft carrier: carries, refuels and rearms aircraft", "shipyard", "water deepwater", "ship",
         5, 90, 4, 42, 80, 22, 12, ["ToolFuel", "ToolAmmo", "WpnCiws"], flags="transport refuel reammo",
         supply="highair", capacity=75, carry=AIR_CARGO),
    unit("heron", "attack helicopter", "airfield", "air", "air", 7, 36, 4, 18, 15, 11, 5,
         ["WpnAtgm", "WpnChinGun"]),
    unit("ironclad", "battleship", "shipyard", "water deepwater", "ship", 5, 80, 3, 52, 60, 20, 10,
         ["WpnBattleGuns", "WpnSecondary"]),
    unit("lantern", "radar vehicle: very long sight, unarmed", "factory", "ground", "wheels", 5, 50, 8, 10, 20, 7, 3,
         []),
    unit("marlin", "destroyer: hunts submarines", "shipyard", "water deepwater", "ship", 7, 70, 4, 30, 40, 13, 7,
         ["WpnNavalGun", "WpnAswRockets", "WpnShipSam"], flags="see_uboat"),
    unit("mole", "repair vehicle", "factory", "ground", "tracks", 6, 60, 3, 16, 20, 8, 4,
         ["ToolRepair"], flags="repair tracks", supply="ground"),
    unit("narwhal", "submarine: dives", "shipyard", "underwater deepwater", "ship", 6, 60, 3, 24, 35, 14, 7,
         ["WpnTorpedo"], flags="dive see_uboat"),
    unit("otter", "landing craft: carries land units", "shipyard", "shallowwater deepwater", "boat", 7, 60, 3, 20, 30,
         8, 5, ["WpnMg"], flags="transport", capacity=60, carry=LAND_CARGO),
    unit("pelican", "transport helicopter: carries infantry", "airfield", "air", "air", 8, 40, 3, 16, 20, 7, 4,
         [], flags="transport", capacity=20, carry=INFANTRY),
    unit("quarry", "ammunition truck", "factory", "ground", "wheels", 6, 60, 2, 10, 20, 6, 4,
         ["ToolAmmo"], flags="reammo", supply="ground air"),
    unit("rook", "armoured carrier: carries infantry", "factory", "ground", "tracks", 7, 60, 3, 22, 20, 7, 4,
         ["WpnMg"], flags="transport tracks", capacity=20, carry=INFANTRY),
    unit("sky eye", "reconnaissance satellite: sees far, only anti-satellite fire reaches it", "airfield", "space",
         "air", 8, 50, 10, 30, 20, 16, 10, []),
    unit("squall", "surface-to-air missiles: reach high flyers", "factory", "ground", "wheels", 5, 40, 3, 10, 25, 12,
         5, ["WpnSam"], flags="slow"),
    unit("tern", "light fighter", "airfield", "air", "air", 10, 40, 4, 18, 15, 8, 4,
         ["WpnAirCannon"]),
    unit("thistle", "anti-tank squad, captures", "factory", "ground", "foot", 3, 40, 3, 14, 10, 6, 3,
         ["WpnAtRocket", "WpnRifle"], flags="capture"),
    unit("torrent", "rocket artillery", "factory", "ground", "wheels", 5, 40, 2, 10, 25, 13, 6,
         ["WpnRockets"], flags="slow"),
    unit("vane", "anti-aircraft gun tank", "factory", "ground", "tracks", 6, 50, 4, 20, 25, 9, 4,
         ["WpnFlak", "WpnMg"], flags="tracks"),
    unit("warden", "supply ship: refuels, rearms and repairs ships", "shipyard", "shallowwater deepwater", "boat",
         7, 90, 3, 20, 35, 10, 6, ["ToolFuel", "ToolAmmo", "ToolRepair"], flags="refuel reammo repair",
         supply="underwater"),
]

PRELOAD = ["alpha", "anvil", "badger", "bastion", "bison", "boulder", "bramble", "cinder", "condor", "cormorant",
           "delta", "drake", "dune runner", "ember", "ferret", "flint", "gannet", "glacier", "heron", "ironclad",
           "lantern", "marlin", "mole", "narwhal", "otter", "pelican", "quarry", "rook", "sky eye", "squall", "tern",
           "thistle", "torrent", "vane", "warden"]

SOUNDS = {"foot": "move_foot", "wheels": "move_wheels", "tracks": "move_tracks", "boat": "move_boat",
          "ship": "move_ship"}

# Shops: name -> (type, accept_units or None for absent, energy, materials, sight, footprint, role).
# Footprint entries are (dir0, image, canmove); dir0 6 is the shop's own cell, whose picture is row 0.
SHOPS = {
    "factory":    ("factory workshop", "land", 6, 6, 3, [(6, 0, 1), (0, 1, 0)], "builds, repairs and resupplies land units"),
    "shipyard":   ("factory workshop", "navy", 4, 6, 3, [(6, 0, 1), (2, 1, 1)], "builds, repairs and resupplies ships"),
    "airfield":   ("factory workshop", "airborne", 4, 6, 4, [(6, 0, 1), (1, 1, 1), (4, 2, 1)],
                   "builds, repairs and resupplies aircraft and satellites"),
    "workshop":   ("workshop", "land navy airborne", 2, 4, 3, [(6, 0, 1)], "repairs and resupplies every unit"),
    "powerplant": ("", "", 10, 0, 2, [(6, 0, 1), (5, 1, 0)], "energy only; nobody enters but to capture"),
    "bunker":     ("", "land", 0, 0, 4, [(6, 0, 1)], "shelter only"),
}
SHOP_OF = {"factory": "land", "shipyard": "navy", "airfield": "airborne"}

# ---- The rules the numbers feed (as the game computes them) ----

TARGET_BITS = {"building": 1, "underwater": 2, "water": 4, "ground": 8, "air": 32, "highair": 64, "space": 128}
LAYER_CLASS = {"ground": 8, "air": 32, "highair": 64, "space": 128, "surface": 4, "underwater": 2}


def targets(text):
    text = text.replace("repair", "      ").replace("refuel", "      ").replace("reammo", "      ")
    return sum(bit for word, bit in TARGET_BITS.items() if word in text)


def layers(u):
    """The layers a unit can be met in: its start layer and the one it climbs or dives to."""
    d = u["domain"]
    if "air" in d:
        return ["air", "highair"] if "climb" in u["flags"] else ["air"]
    if "space" in d:
        return ["space"]
    if "water" in d:
        return ["surface", "underwater"] if "dive" in u["flags"] else ["surface"]
    return ["ground"]


def best_weapon(u, layer, distance):
    best = None
    for key in u["weapons"]:
        lo, hi, power, ammo, t = WEAPONS[key]
        if targets(t) & LAYER_CLASS[layer] and lo <= distance <= hi and (best is None or power > best[2]):
            best = WEAPONS[key]
    return best


def damage(power, attacker_troopers, strength, armor, toughness, factor=31.5, defender_troopers=10):
    q = power * factor * attacker_troopers * strength / (armor * 100.0 * toughness)
    return min(defender_troopers, int(q ** 0.8))


def exchange(a, b, b_layer):
    """The best exchange a can start against b in that layer, rank 1, full troopers, on plains:
    (distance, damage dealt, damage taken), or None when a cannot hit b there."""
    a_layer = layers(a)[0]
    # Units in the air take no terrain modifier, and so not the bonus for firing from a distance.
    a_flies = any(word in a["domain"] for word in ("air", "space"))
    best = None
    for distance in range(1, 9):
        w = best_weapon(a, b_layer, distance)
        if not w:
            continue
        sa = max(1, 2 + 20 - (distance - 1) + (5 if distance > 1 and not a_flies else 0))
        dealt = damage(w[2], a["troopers"], sa, b["armor"], 21)
        taken = 0
        if distance == 1:
            back = best_weapon(b, a_layer, 1)
            if back:
                taken = damage(back[2], b["troopers"], 22, a["armor"], 21)
        score = dealt - taken
        if best is None or score > best[1] - best[2]:
            best = (distance, dealt, taken)
    return best


def cost(u):
    return u["energy"] + u["material"]


def counters(u, layer=None):
    """Types that win an exchange against u (deal at least 2 and more than they take), in the given
    layer or, without one, in the first layer u can be in where they do."""
    found = []
    for other in ROSTER:
        if other is u:
            continue
        for where in ([layer] if layer else layers(u)):
            e = exchange(other, u, where)
            if e and e[1] > e[2] and e[1] >= 2:
                found.append((other["name"], where, e))
                break
    return found


def cost_of(name):
    return cost(next(o for o in ROSTER if o["name"] == name))


def production_score(u, ratio=1.0):
    """The computer player's score of a buildable type when every class ratio is `ratio`."""
    s = 0
    for key in u["weapons"]:
        lo, hi, power, ammo, t = WEAPONS[key]
        bits = targets(t)
        for mask in (0xE0, 8, 6):
            if bits & mask:
                s = int(power * math.sqrt(hi) * ratio + s)
    x = s - cost(u) * 20
    return x + u["armor"] + (u["sight"] + u["move"]) * 20


def check():
    problems = []
    names = [u["name"] for u in ROSTER]
    if names != PRELOAD:
        problems.append("the roster must be the preload list, in its order")
    for u in ROSTER:
        n = u["name"]
        if len(u["weapons"]) > 4:
            problems.append(n + ": more than four weapons")
        if u["armor"] < 1 or not 1 <= u["troopers"] <= 255 or not 0 <= u["fuel"] <= 255:
            problems.append(n + ": armour, troopers or fuel out of range")
        if len(n) > 45:
            problems.append(n + ": name too long for the check file")
        for word in u["carry"].split():
            if word not in names:
                problems.append(n + ": carries unknown type " + word)
            elif " " in word:
                problems.append(n + ": names with blanks cannot be carried")
        if "transport" in u["flags"] and not (u["capacity"] and u["carry"]):
            problems.append(n + ": a transport needs a capacity and a cargo list")
        for word in u["carry"].split():
            cargo = next(c for c in ROSTER if c["name"] == word)
            if cargo["weight"] > u["capacity"]:
                problems.append(n + ": too small for " + word)
        tools = [k for k in u["weapons"] if k.startswith("Tool")]
        for ability, tool in (("repair", "ToolRepair"), ("refuel", "ToolFuel"), ("reammo", "ToolAmmo")):
            if (ability in u["flags"].split()) != (tool in tools):
                problems.append(n + ": the " + ability + " role and its tool go together")
        if tools and not u["supply"]:
            problems.append(n + ": a supplier needs the layers it serves")
        armed = any(not k.startswith("Tool") for k in u["weapons"])
        for layer in layers(u):
            cheap = [c for c in counters(u, layer) if cost_of(c[0]) <= 1.5 * cost(u)]
            if not cheap:
                problems.append(n + ": nothing up to half as dear again wins an exchange against it in layer "
                                + layer)
        if armed and u["initiative"] is not None and u["initiative"] < 0:
            problems.append(n + ": an armed unit with negative initiative never attacks")
        if n not in UNIT_TEXTS:
            problems.append(n + ": no texts")
        for key in u["weapons"]:
            if key not in WEAPON_TEXTS:
                problems.append(n + ": no texts for " + key)
    for s in SHOPS:
        if s not in SHOP_TEXTS:
            problems.append(s + ": no texts")
    for shop, accepted in SHOP_OF.items():
        for u in ROSTER:
            if u["shop"] == shop and not accepts(accepted, u):
                problems.append(u["name"] + ": " + shop + " cannot take it in")
    return problems


def accepts(accept, u):
    bits = 0
    d = u["domain"]
    if "ground" in d:
        bits |= 16
    if "water" in d:
        bits |= 32
    if "air" in d or "space" in d:
        bits |= 64
    want = (16 if "land" in accept else 0) | (32 if "navy" in accept else 0) | (64 if "airborne" in accept else 0)
    return bits & want != 0


# ---- Writers ----

def fmt(v):
    return ("%g" % v) if isinstance(v, float) else str(v)


def initiative(u):
    """Who the computer sends in first: long reach and striking power first, supply units never."""
    if u["initiative"] is not None:
        return u["initiative"]
    armed = [WEAPONS[k] for k in u["weapons"] if not k.startswith("Tool")]
    if not armed:
        return 0
    return max(w[1] for w in armed) + max(w[2] for w in armed) // 10


def movesound(u):
    if "space" in u["domain"]:
        return "move_space"
    if "air" in u["domain"]:
        return "move_heli" if u["name"] in ("heron", "pelican") else "move_jet"
    if "dive" in u["flags"]:
        return "move_sub"
    return SOUNDS[u["costs"]]


def unit_xml(u):
    key = UNIT_TEXTS[u["name"]]["key"]
    sound = u["sound"] or movesound(u)
    attrs = [("name", u["name"]), ("info", key), ("movesound", sound), ("initiative", initiative(u)),
             ("weight", u["weight"]), ("armor", u["armor"]), ("move_range", u["move"]), ("max_fuel", u["fuel"]),
             ("sight_range", u["sight"]), ("max_troopers", u["troopers"]), ("where_move", u["domain"])]
    if u["supply"]:
        attrs.append(("canSupply", u["supply"]))
    if u["capacity"]:
        attrs.append(("canTransportWeight", u["capacity"]))
    if u["jamming"]:
        attrs.append(("jamming", u["jamming"]))
    if u["flags"]:
        attrs.append(("flags", u["flags"]))
    attrs += [("energy", u["energy"]), ("material", u["material"])]
    if u["carry"]:
        attrs.append(("canCarry", u["carry"]))
    lines = ["<unit " + " ".join('%s="%s"' % (k, fmt(v)) for k, v in attrs) + ">"]
    costs = COSTS[u["costs"]]
    lines.append("  <move_cost " + " ".join('%s="%s"' % (k, fmt(c)) for k, c in zip(COST_KEYS, costs)) + "/>")
    for w in u["weapons"]:
        lo, hi, power, ammo, t = WEAPONS[w]
        lines.append('  <weapon name="%s" minrange="%d" maxrange="%d" power="%d" maxammo="%d" targets="%s"/>'
                     % (w, lo, hi, power, ammo, t))
    lines.append("</unit>")
    return "\n".join(lines) + "\n"


def shop_xml(name):
    kind, accept, energy, materials, sight, footprint, role = SHOPS[name]
    attrs = [("info", SHOP_TEXTS[name]["key"]), ("energy", energy), ("materials", materials), ("sight", sight)]
    if kind:
        attrs.append(("type", kind))
    if accept is not None:
        attrs.append(("accept_units", accept))
    lines = ["<shop " + " ".join('%s="%s"' % (k, v) for k, v in attrs) + ">"]
    for dir0, image, canmove in footprint:
        lines.append('  <cell dir0="%d" image="%d" canmove="%d"/>' % (dir0, image, canmove))
    lines.append("</shop>")
    return "\n".join(lines) + "\n"


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def target_list(text, language):
    """The classes a weapon's word list hits, as the game reads it ("highair" also hits low aircraft,
    "underwater" also ships on the surface)."""
    bits = targets(text)
    names = [names[language] for word, names in TARGET_WORDS if bits & TARGET_BITS[word]]
    phrases = GUIDE_PHRASES[language]
    return names[0] if len(names) == 1 else ", ".join(names[:-1]) + phrases["and"] + names[-1]


def realm(u):
    """Where a type is met: "land", "sea" or "sky"."""
    d = u["domain"]
    return "sky" if "air" in d or "space" in d else "sea" if "water" in d else "land"


def guide_facts(u):
    """What the unit guide adds to a type's description, in each language. The dangerous foes are
    the cheapest types that win an exchange against it, of those that meet it where it goes (its own
    realm, or the sky); for a type only others reach, any."""
    found = sorted(counters(u), key=lambda c: cost_of(c[0]))
    near = [c for c in found if realm(next(o for o in ROSTER if o["name"] == c[0])) in (realm(u), "sky")]
    foes = [n for n, layer, e in (near or found)[:2]]
    out = {}
    for language, _ in LANGUAGES:
        phrases = GUIDE_PHRASES[language]
        parts = [phrases["built"] % SHOP_TEXTS[u["shop"]]["info"][language]]
        arms = []
        for key in u["weapons"]:
            lo, hi, power, ammo, text = WEAPONS[key]
            if targets(text) & 0xFF:
                reach = str(hi) if lo == hi else "%d-%d" % (lo, hi)
                arms.append(phrases["weapon"] % (WEAPON_TEXTS[key][language], reach, target_list(text, language)))
        parts.append(phrases["weapons"] % "; ".join(arms) if arms else phrases["unarmed"])
        if foes:
            parts.append(phrases["foes"] % ", ".join(UNIT_TEXTS[n]["info"][language] for n in foes))
        out[language] = " ".join(parts)
    return out


def strings_bytes():
    """The string script: one Str per key, each language attribute in its own code page."""
    entries = []
    for u in ROSTER:
        t = UNIT_TEXTS[u["name"]]
        entries.append((t["key"], t["info"]))
        facts = guide_facts(u)
        entries.append((u["name"] + "Desc", {lang: t["desc"][lang] + " " + facts[lang] for lang, _ in LANGUAGES}))
    for key in sorted(WEAPON_TEXTS):
        entries.append((key, WEAPON_TEXTS[key]))
    for s in SHOPS:
        entries.append((SHOP_TEXTS[s]["key"], SHOP_TEXTS[s]["info"]))
    out = bytearray()
    for key, texts in entries:
        out += b'<Str id="' + key.encode("ascii") + b'"'
        for language, codepage in LANGUAGES:
            out += b" " + language.encode("ascii") + b'="' + escape(texts[language]).encode(codepage) + b'"'
        out += b"/>\n"
    return bytes(out)


def roster_tables():
    lines = ["| type | role | shop | moves in | move | fuel | sight | armour | weight | energy | material |"
             " weapons (range, power, shots) | counters | computer score |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for u in ROSTER:
        ws = []
        for k in u["weapons"]:
            lo, hi, power, ammo, t = WEAPONS[k]
            ws.append("%s %d-%d %d x%d (%s)" % (k, lo, hi, power, ammo, t))
        extra = []
        if u["capacity"]:
            extra.append("carries %d: %s" % (u["capacity"], u["carry"]))
        if u["jamming"]:
            extra.append("jamming %d" % u["jamming"])
        if u["supply"]:
            extra.append("serves " + u["supply"])
        if u["flags"]:
            extra.append(u["flags"])
        role = u["role"] + ("; " + "; ".join(extra) if extra else "")
        cs = ", ".join("%s %d:%d%s" % (n, e[1], e[2], "" if e[0] == 1 else " at %d" % e[0]) for n, layer, e in
                       sorted(counters(u), key=lambda c: cost_of(c[0]))[:4])
        lines.append("| %s | %s | %s | %s | %d | %d | %d | %d | %d | %d | %d | %s | %s | %d |" % (
            u["name"], role, u["shop"], u["domain"] + " (" + u["costs"] + ")", u["move"], u["fuel"], u["sight"],
            u["armor"], u["weight"], u["energy"], u["material"], "; ".join(ws) or "none", cs,
            production_score(u)))
    lines += ["", "| shop | role | type | accepts | energy | materials | sight | footprint (dir, picture row, passable) |",
              "|---|---|---|---|---|---|---|---|"]
    for name, (kind, accept, energy, materials, sight, footprint, role) in SHOPS.items():
        lines.append("| %s | %s | %s | %s | %d | %d | %d | %s |" % (
            name, role, kind or "-", accept if accept else "nobody", energy, materials, sight,
            ", ".join("%d/%d/%d" % f for f in footprint)))
    return "\n".join(lines)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as f:
        f.write(data)


def main():
    problems = check()
    if problems:
        for p in problems:
            print("roster:", p, file=sys.stderr)
        sys.exit(1)
    for u in ROSTER:
        write(os.path.join(DATA, "scripts", "units", u["name"] + ".xml"), unit_xml(u))
    for s in SHOPS:
        write(os.path.join(DATA, "scripts", "shops", s + ".xml"), shop_xml(s))
    write(os.path.join(DATA, "scripts", "strings", "units.xml"), strings_bytes())
    md = os.path.join(HERE, "roster.md")
    with open(md) as f:
        text = f.read()
    begin, end = "<!-- tables: written by roster.py -->", "<!-- end of tables -->"
    head, rest = text.split(begin)
    _, tail = rest.split(end)
    write(md, head + begin + "\n" + roster_tables() + "\n" + end + tail)


if __name__ == "__main__":
    main()
