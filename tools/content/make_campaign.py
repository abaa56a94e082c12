#!/usr/bin/python3
"""Lays out the campaign "Tidewater" (six maps chained by their next-map names) and the single and
hot-seat maps that are not written by hand or by make_maps.py, and writes their text sources
(tools/content/maps/<name>.txt) for the map compiler:

- campaign1 .. campaign6: Blue (the player) against the Red forces, from a landing on a hostile
  coast to the Red capital; every map has land, sea and air, and the veterans of one go on to the
  next;
- archipelago, highlands, fjords: single maps for one human against the computer;
- twinrivers: a hot-seat map for two.

Each map is a seeded noise field shaped by hand, with bases (a factory, and a shipyard and an
airfield where the side has them) placed on it; a rerun writes the same files. Edit the scenarios
here, then:

    /usr/bin/python3 tools/content/make_campaign.py
    build/tools/content/mapc data tools/content/maps/*.txt
    build/tools/content/mkcheckfile data
"""
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_maps import AIR, LAND_FACTORY, MAPS, NAVY, UNITS, WATER, Layout, Noise, bodies, hex_distance, \
    neighbour, open_water  # noqa: E402

COLOURS = ["Blue", "Green", "Yellow", "Red"]


def harbour(L, near, sea, max_r=16):
    """The land cell nearest `near` beside the open water, with room for the yard's slipway."""
    hx, hy = near
    for r in range(max_r + 1):
        ring = [(x, y) for y in range(max(1, hy - r), min(L.h - 1, hy + r + 1))
                for x in range(max(1, hx - r), min(L.w - 1, hx + r + 1)) if hex_distance(x, y, hx, hy) == r]
        for x, y in sorted(ring, key=lambda c: (c[1], c[0])):
            if L.t[y][x] in WATER or (x, y) in L.shop_cells or (x, y) in L.blocked:
                continue
            slip = neighbour(x, y, 2)
            if not L.inside(*slip) or slip in L.shop_cells or slip in L.blocked:
                continue
            if any(neighbour(x, y, d) in sea for d in range(6)):
                return (x, y)
    raise SystemExit("%s: no coast near %s for a shipyard" % (L.name, near))


def open_bodies(L, chars, least=10):
    """Every cell of the connected bodies of the terrains in `chars` that have `least` cells or more."""
    return set().union(*(body for body in bodies(L, chars) if len(body) >= least))


class Outside:
    """The cells to avoid when placing a ship: all but its own open water."""

    def __init__(self, allowed):
        self.allowed = allowed

    def __contains__(self, cell):
        return cell not in self.allowed


def dredge(L, cell):
    """Shallows around a yard become water, so every ship it builds can sail out."""
    for d in range(6):
        c = neighbour(cell[0], cell[1], d)
        if L.inside(*c) and L.t[c[1]][c[0]] == ",":
            L.t[c[1]][c[0]] = "~"


class Side:
    def __init__(self, owner, team, human, factory, energy=80, name=None, shipyard=None, airfield=None,
                 army=(), navy=(), air=(), cargo=(), builds=None, stock=30, factory_name=None):
        self.owner, self.team, self.human = owner, team, human
        self.factory, self.energy, self.name = factory, energy, name or COLOURS[owner]
        self.shipyard, self.airfield = shipyard, airfield  # where to look for a coast / the field's cell
        self.army, self.navy, self.air, self.cargo = list(army), list(navy), list(air), list(cargo)
        self.builds = builds
        self.stock = stock
        self.factory_name = factory_name
        self.factory_id = None
        self.yard = None
        self.field = None


def build(name, w, h, seed, field, sea_level, sides, title, kind, header, neutrals=(), next_map=None,
          score=None, hills=lambda x, y: 0.72, villages=(), extra_events=(), humans_text=True, bridges=()):
    """Lays a map out and writes its source; returns the Layout."""
    L = Layout(name, w, h)
    rng = random.Random(seed)
    forest = Noise(seed * 10 + 1, 4.5)
    swamp = Noise(seed * 10 + 2, 3.5)
    L.terrain(field, sea_level, rng, forest, hills, swamp)
    # Room for the bases and the prizes first, so the sea the yards open on is the sea that stays.
    for s in sides:
        L.clear_land(*s.factory, 3)
        if s.airfield:
            L.clear_land(*s.airfield, 2)
    for _kind, x, y, _label in neutrals:
        L.clear_land(x, y, 1, keep_forest=True)
    sea = open_water(L)
    bid = 1
    roads = []
    for s in sides:
        s.factory_id = bid
        L.building("factory", s.owner, s.factory[0], s.factory[1], bid, s.factory_name or s.name + " Works",
                   stock=s.stock, builds=s.builds if s.builds is not None else LAND_FACTORY)
        bid += 1
        if s.shipyard:
            s.yard = harbour(L, s.shipyard, sea)
            dredge(L, s.yard)
            L.building("shipyard", s.owner, s.yard[0], s.yard[1], bid, s.name + " Harbour", stock=25, builds=NAVY)
            bid += 1
            roads.append((neighbour(*s.factory, 3), neighbour(*s.yard, 4)))
        if s.airfield:
            s.field = s.airfield
            L.building("airfield", s.owner, s.field[0], s.field[1], bid, s.name + " Field", stock=25, builds=AIR)
            bid += 1
            roads.append((neighbour(*s.factory, 3), neighbour(*s.field, 3)))
    for kind_, x, y, label in neutrals:
        L.building(kind_, None, x, y, bid, label)
        bid += 1
    for a, b in roads:
        L.road(a, b)
    # Roads that cross rivers and straits: a crossing of shallows becomes a bridge.
    for a, b in bridges:
        assert L.path(a, b, lambda c: {".": 1, "f": 3, "h": 4, "s": 6, "p": 1, ",": 12}.get(c)), (name, a, b)
        L.road(a, b)
    for x, y in villages:
        if L.t[y][x] == "." and L.o[y][x] == ".":
            L.o[y][x] = "v"
    for s in sides:
        face = 2 if s.factory[0] < w // 2 else 4
        for unit in s.army:
            L.place(unit, s.owner, s.factory, facing=face, max_r=10)
        # Ships start on water they can sail out of: boats cross shallows, ships keep to deeper water.
        waters = {"boat": open_bodies(L, ",~="), "ship": open_bodies(L, "~=")}
        for unit in s.navy:
            L.place(unit, s.owner, neighbour(*s.yard, 2), facing=face, max_r=12,
                    avoid=Outside(waters[UNITS[unit]["costs"]]))
        for unit in s.air:
            L.place(unit, s.owner, s.field or s.factory, facing=face, max_r=8)
        for carrier, load in s.cargo:
            near = neighbour(*s.yard, 2) if carrier in NAVY else (s.field if carrier in AIR else s.factory)
            avoid = Outside(waters[UNITS[carrier]["costs"]]) if carrier in NAVY else ()
            cell, _ = L.place(carrier, s.owner, near, facing=face, max_r=12, avoid=avoid)
            for unit in load:
                L.cargo(unit, s.owner, cell)
    # Objectives, and the goals: taking an enemy's factory wins the map for the taker's side.
    for s in sides:
        if s.human and humans_text:
            L.events.append("event player %d when turn 1 do text maps\\%s-%d" % (s.owner, name, s.owner))
    for s in sides:
        for t in sides:
            if t.team != s.team:
                L.events.append("event player %d when captured %d do win" % (t.owner, s.factory_id))
    L.events.extend(extra_events)
    players = []
    for s in sides:
        fx, fy = s.factory
        players.append("player %d %-8s team %d energy %d cursor %d %d view %d %d name \"%s\"" %
                       (s.owner, "human" if s.human else "computer", s.team, s.energy, fx, fy,
                        max(0, min(w - 15, fx - 7)), max(0, min(h - 13, fy - 6)), s.name))
    head = "# %s\n# Written by make_campaign.py; compile with build/tools/content/mapc data tools/content/maps/%s.txt\n\n" \
           "title \"%s\"\nkind %s" % (header, name, title, kind)
    if next_map:
        head += "\nnext %s" % next_map
    if score:
        head += "\nscore %d %d" % score
    L.write(head, players)
    return L


def coast(west_land, wobble, seed):
    """Land in the west, sea in the east (or the other way round), with a ragged shore."""
    n = Noise(seed, 5.0)

    def field(x, y):
        shore = west_land + wobble * math.sin(y / 3.1) + 6 * (n(x, y) - 0.5)
        return 0.35 + 0.08 * (shore - x) / 2.0 + 0.25 * (n(x + 40, y) - 0.5)
    return field


# ---- The campaign ----

def campaign1():
    # Landfall: a beach in the west, the Red port town across a bay in the east. No factory for
    # Blue yet: the landing force must take Port Gray.
    n = Noise(101, 5.0)

    def field(x, y):
        bay = max(0.0, 1.0 - math.hypot((x - 10) / 5.0, (y - 8) / 4.2))
        mouth = max(0.0, 1.0 - abs(x - 10 - 1.5 * math.sin(y / 2.0)) / 2.5) if y > 9 else 0.0
        return 0.62 + 0.30 * (n(x, y) - 0.5) - 0.72 * max(bay, mouth)
    blue = Side(0, 0, True, (2, 8), energy=40, builds=["alpha", "thistle", "badger", "ferret"], stock=10,
                factory_name="Beach Depot", shipyard=(6, 8), airfield=(3, 13),
                army=["alpha", "alpha", "thistle", "ferret", "badger"], navy=["cormorant"], air=["heron"],
                cargo=[("otter", ["alpha", "bramble"])])
    # The first map teaches: Red holds the town with a few squads and a tank, has no harbour and
    # little to build with, so a player who simply marches on Port Gray and builds takes it.
    red = Side(3, 1, False, (17, 8), energy=20, name="Red", builds=["alpha", "thistle", "badger"], stock=6,
               factory_name="Port Gray", army=["alpha", "alpha", "thistle", "badger"])
    build("campaign1", 20, 16, 101, field, 0.40, [blue, red], "Tidewater 1: Landfall", "campaign",
          "Tidewater, map 1: a landing across the bay; take Port Gray.", next_map="campaign2.bim", score=(65535, 1),
          neutrals=[("powerplant", 10, 1, "Bay Dam")], villages=[(5, 3), (14, 13)])


def campaign2():
    # The River Forts: a river from north to south; Red holds the east bank behind bunkers.
    n = Noise(102, 4.0)

    def field(x, y):
        river = abs(x - (12 + 2.0 * math.sin(y / 3.0)))
        sea = max(0.0, (y - 14) / 4.0)  # the river runs into the sea in the south
        return 0.60 + 0.25 * (n(x, y) - 0.5) - (0.40 if river < 1.3 else 0.0) - 0.6 * sea
    blue = Side(0, 0, True, (3, 5), energy=70, shipyard=(6, 15), airfield=(4, 10),
                army=["alpha", "alpha", "thistle", "badger", "bison", "boulder", "ember"], navy=["cormorant"],
                air=["heron"], cargo=[("rook", ["alpha"])])
    red = Side(3, 1, False, (20, 6), energy=70, name="Red", shipyard=(18, 15), airfield=(20, 11),
               army=["alpha", "alpha", "thistle", "bison", "boulder", "vane", "bramble"], navy=["cormorant"],
               air=["tern"])
    build("campaign2", 24, 18, 102, field, 0.40, [blue, red], "Tidewater 2: The River Forts", "campaign",
          "Tidewater, map 2: force a river held by bunkers.", next_map="campaign3.bim", score=(65535, 2),
          neutrals=[("bunker", 15, 4, "North Fort"), ("bunker", 15, 10, "South Fort"),
                    ("workshop", 9, 9, "Ferry Depot")], villages=[(7, 3), (17, 2)],
          bridges=[((4, 4), (19, 4)), ((5, 9), (19, 10))])


def campaign3():
    # Island Chain: Blue's island in the west, Red's in the east, small islands with power plants between.
    n = Noise(103, 3.5)
    isles = [(5, 10, 5.0), (22, 10, 5.0), (13, 4, 2.2), (14, 16, 2.4), (10, 10, 1.6), (18, 5, 1.5)]

    def field(x, y):
        v = max(max(0.0, 1.0 - math.hypot(x - cx, (y - cy) * 1.1) / r) for cx, cy, r in isles)
        return 0.22 + 0.75 * v + 0.20 * (n(x, y) - 0.5)
    blue = Side(0, 0, True, (4, 10), energy=90, shipyard=(7, 12), airfield=(4, 6),
                army=["alpha", "alpha", "thistle", "bramble", "badger", "vane"], navy=["cormorant", "marlin"],
                air=["heron", "tern"], cargo=[("otter", ["alpha", "badger"])])
    red = Side(3, 1, False, (23, 10), energy=90, name="Red", shipyard=(20, 8), airfield=(23, 14),
               army=["alpha", "alpha", "thistle", "bison", "bastion", "vane"], navy=["cormorant", "narwhal"],
               air=["gannet"])
    build("campaign3", 28, 20, 103, field, 0.40, [blue, red], "Tidewater 3: Island Chain", "campaign",
          "Tidewater, map 3: cross the island chain and take the Red island.", next_map="campaign4.bim",
          score=(65535, 3), neutrals=[("powerplant", 13, 4, "North Isle Plant"), ("powerplant", 14, 16, "South Isle Plant")])


def campaign4():
    # Skyline: broken, wooded uplands on a coast; the air war decides it.
    n = Noise(104, 5.0)
    h = Noise(105, 4.0)

    def field(x, y):
        return 0.47 + 0.35 * (n(x, y) - 0.5) + 0.05 * (x - 4) / 4.0 - (0.30 if x < 3 else 0.0)
    blue = Side(0, 0, True, (6, 4), energy=100, shipyard=(3, 6), airfield=(10, 7),
                army=["alpha", "thistle", "bramble", "vane", "bison", "ember", "quarry"], navy=["cormorant"],
                air=["tern", "tern", "heron", "drake"])
    red = Side(3, 1, False, (17, 19), energy=100, name="Red", shipyard=(3, 19), airfield=(13, 16),
               army=["alpha", "thistle", "squall", "vane", "bison"], navy=["marlin"],
               air=["tern", "delta", "heron", "condor"])
    build("campaign4", 24, 24, 104, field, 0.36, [blue, red], "Tidewater 4: Skyline", "campaign",
          "Tidewater, map 4: win the skies over the uplands, then the Red airfield.", next_map="campaign5.bim",
          score=(65535, 4), hills=lambda x, y: 0.62 + 0.25 * h(x, y),
          neutrals=[("powerplant", 12, 11, "Ridge Plant"), ("workshop", 20, 6, "Hill Depot")], villages=[(8, 14), (19, 10)])


def campaign5():
    # The High Pass: a mountain wall with one pass and a coastal road round its foot.
    n = Noise(106, 4.0)

    def field(x, y):
        wall = max(0.0, 1.0 - abs(y - 12) / 3.0) * (0.0 if abs(x - 14) < 2 else 1.0)
        sea = max(0.0, (x - 23) / 3.0)
        return 0.50 + 0.20 * (n(x, y) - 0.5) + 0.40 * wall - 0.5 * sea
    blue = Side(0, 0, True, (7, 3), energy=110, shipyard=(23, 4), airfield=(3, 6),
                army=["alpha", "alpha", "thistle", "bison", "anvil", "torrent", "mole", "ember", "lantern"],
                navy=["cormorant", "otter"], air=["heron", "drake"])
    red = Side(3, 1, False, (8, 21), energy=110, name="Red", shipyard=(23, 20), airfield=(4, 18),
               army=["alpha", "alpha", "thistle", "bison", "boulder", "torrent", "squall", "vane"],
               navy=["marlin", "ironclad"], air=["tern", "heron"])
    build("campaign5", 28, 24, 106, field, 0.36, [blue, red], "Tidewater 5: The High Pass", "campaign",
          "Tidewater, map 5: break through the pass or round the coast.", next_map="campaign6.bim",
          score=(65535, 5), hills=lambda x, y: 0.66,
          neutrals=[("bunker", 14, 12, "Pass Fort"), ("powerplant", 20, 8, "North Plant"),
                    ("powerplant", 19, 16, "South Plant")], villages=[(12, 6), (15, 18)])


def campaign6():
    # The Red Capital: the last Red stronghold on a peninsula; two Red armies, one of them allied.
    n = Noise(107, 5.5)

    def field(x, y):
        south = max(0.0, (y - 22) / 3.0)
        around = min(1.0, max(0.0, (x - 16) / 4.0) * max(0.0, (abs(y - 14) - 6) / 3.0))
        return 0.62 + 0.28 * (n(x, y) - 0.5) - 0.6 * south - 0.6 * around - (0.4 if x > 30 else 0.0)
    blue = Side(0, 0, True, (4, 13), energy=130, shipyard=(7, 24), airfield=(4, 8),
                army=["alpha", "alpha", "thistle", "bramble", "bison", "bison", "anvil", "boulder", "vane", "mole",
                      "ember", "quarry", "dune runner"],
                navy=["cormorant", "marlin", "narwhal"], air=["tern", "heron", "drake"],
                cargo=[("otter", ["alpha", "bison"]), ("glacier", ["tern"])])
    red = Side(3, 1, False, (26, 14), energy=120, name="Red", shipyard=(24, 6), airfield=(22, 19),
               army=["alpha", "alpha", "thistle", "bison", "anvil", "torrent", "squall", "vane", "bastion", "flint"],
               navy=["marlin", "ironclad"], air=["delta", "heron", "condor"], factory_name="Red Capital")
    green = Side(1, 1, False, (17, 10), energy=60, name="Green", builds=["alpha", "thistle", "badger", "vane"],
                 army=["alpha", "thistle", "badger", "vane"], factory_name="Green Works")
    build("campaign6", 32, 28, 107, field, 0.40, [blue, red, green], "Tidewater 6: The Red Capital", "campaign",
          "Tidewater, map 6: the Red capital and its allies.", score=(65535, 6),
          neutrals=[("powerplant", 12, 4, "Marsh Plant"), ("workshop", 15, 22, "South Depot")],
          villages=[(9, 16), (20, 14)])


# ---- Single and hot-seat maps ----

def archipelago():
    n = Noise(201, 3.2)
    isles = [(5, 12, 6.0), (26, 12, 6.0), (15, 5, 3.0), (16, 19, 3.0), (11, 12, 2.0), (20, 11, 2.0)]

    def field(x, y):
        v = max(max(0.0, 1.0 - math.hypot(x - cx, (y - cy) * 1.1) / r) for cx, cy, r in isles)
        return 0.20 + 0.78 * v + 0.22 * (n(x, y) - 0.5)
    blue = Side(0, 0, True, (4, 12), energy=100, shipyard=(8, 13), airfield=(4, 8),
                army=["alpha", "alpha", "thistle", "bramble", "badger", "vane", "boulder"],
                navy=["cormorant", "marlin", "narwhal"], air=["heron", "tern", "gannet"],
                cargo=[("otter", ["alpha", "badger"])])
    green = Side(1, 1, False, (27, 12), energy=100, shipyard=(23, 11), airfield=(27, 16),
                 army=["alpha", "alpha", "thistle", "bramble", "bison", "vane", "bastion"],
                 navy=["cormorant", "marlin", "narwhal"], air=["heron", "tern", "gannet"],
                 cargo=[("otter", ["alpha", "bison"])])
    build("archipelago", 32, 24, 201, field, 0.40, [blue, green], "Archipelago", "single",
          "Archipelago: two island realms and the isles between them.", score=(65535, 10),
          neutrals=[("powerplant", 15, 5, "North Isle Plant"), ("powerplant", 16, 19, "South Isle Plant"),
                    ("workshop", 11, 12, "West Reef Depot"), ("workshop", 20, 11, "East Reef Depot")])


def highlands():
    n = Noise(202, 5.0)
    h = Noise(203, 3.0)

    def field(x, y):
        lake = max(0.0, 1.0 - math.hypot(x - 14, y - 14) / 4.0)
        sea = max(0.0, (y - 24) / 3.0)
        return 0.58 + 0.30 * (n(x, y) - 0.5) - 0.7 * lake - 0.5 * sea
    blue = Side(0, 0, True, (4, 4), energy=110, shipyard=(6, 25), airfield=(9, 4),
                army=["alpha", "alpha", "thistle", "bramble", "bison", "boulder", "vane", "ferret", "ember"],
                navy=["cormorant"], air=["heron", "tern"], cargo=[("rook", ["alpha"])])
    green = Side(1, 1, False, (23, 5), energy=110, shipyard=(21, 25), airfield=(23, 10),
                 army=["alpha", "alpha", "thistle", "bramble", "bison", "torrent", "vane", "ferret", "ember"],
                 navy=["cormorant"], air=["heron", "tern"], cargo=[("rook", ["alpha"])])
    build("highlands", 28, 28, 202, field, 0.40, [blue, green], "Highlands", "single",
          "Highlands: a high lake, hill forts and a southern shore.", score=(65535, 11),
          hills=lambda x, y: 0.55 + 0.30 * h(x, y),
          neutrals=[("powerplant", 14, 8, "Lake Plant"), ("bunker", 8, 14, "West Fort"), ("bunker", 20, 14, "East Fort"),
                    ("workshop", 14, 20, "Shore Depot")], villages=[(6, 10), (21, 19)])


def fjords():
    n = Noise(204, 4.0)

    def field(x, y):
        fjord = sum(max(0.0, 1.0 - abs(y - fy - 1.2 * math.sin(x / 2.5)) / 2.0) * min(1.0, max(0.0, (23.0 - x) / 4.0))
                    for fy in (6, 14, 22))
        return 0.58 + 0.22 * (n(x, y) - 0.5) - 0.62 * min(1.0, fjord) - (0.5 if x < 3 else 0.0)
    blue = Side(0, 0, True, (20, 3), energy=100, shipyard=(12, 7), airfield=(24, 8),
                army=["alpha", "alpha", "thistle", "badger", "bison", "vane", "boulder", "ember"],
                navy=["cormorant", "marlin"], air=["heron", "tern"], cargo=[("otter", ["alpha", "thistle"])])
    green = Side(1, 1, False, (20, 26), energy=100, shipyard=(12, 21), airfield=(24, 20),
                 army=["alpha", "alpha", "thistle", "badger", "bison", "vane", "torrent", "quarry"],
                 navy=["cormorant", "narwhal"], air=["heron", "tern"], cargo=[("otter", ["alpha", "thistle"])])
    build("fjords", 28, 30, 204, field, 0.40, [blue, green], "Fjords", "single",
          "Fjords: three sea arms cut the land; the ships carry the war.", score=(65535, 12),
          neutrals=[("powerplant", 25, 14, "Headland Plant"), ("workshop", 8, 14, "Fjord Depot")],
          villages=[(17, 10), (18, 18)])


def twinrivers():
    n = Noise(205, 4.0)

    def field(x, y):
        rivers = min(abs(y - (7 + 1.5 * math.sin(x / 3.0))), abs(y - (16 + 1.5 * math.cos(x / 3.0))))
        sea = max(0.0, (x - 21) / 3.0)
        return 0.60 + 0.25 * (n(x, y) - 0.5) - (0.40 if rivers < 1.1 else 0.0) - 0.5 * sea
    blue = Side(0, 0, True, (4, 2), energy=90, shipyard=(20, 3), airfield=(9, 2),
                army=["alpha", "alpha", "thistle", "bramble", "badger", "bison", "boulder", "vane"],
                navy=["cormorant"], air=["heron"], cargo=[("rook", ["alpha"])])
    green = Side(1, 1, True, (4, 21), energy=90, shipyard=(20, 21), airfield=(9, 21),
                 army=["alpha", "alpha", "thistle", "bramble", "badger", "bison", "boulder", "vane"],
                 navy=["cormorant"], air=["heron"], cargo=[("rook", ["alpha"])])
    build("twinrivers", 26, 24, 205, field, 0.40, [blue, green], "Twin Rivers", "hotseat",
          "Twin Rivers: two players, two rivers, one island of plains between.",
          neutrals=[("powerplant", 8, 12, "Midland Plant"), ("workshop", 16, 11, "River Depot")],
          villages=[(13, 12)], bridges=[((5, 3), (5, 20)), ((14, 3), (14, 20))])


ALL = [campaign1, campaign2, campaign3, campaign4, campaign5, campaign6, archipelago, highlands, fjords, twinrivers]


def main():
    os.makedirs(MAPS, exist_ok=True)
    for make in ALL:
        make()


if __name__ == "__main__":
    main()
