#!/usr/bin/python3
"""Lays out the two larger maps and writes their text sources (tools/content/maps/<name>.txt), which
the map compiler (mapc) turns into data/maps/<name>.bim:

- crossroads: 24 x 24, four players in hot-seat, one in each corner around a lake, roads crossing in
  the middle where the neutral power plants stand;
- frontier: 64 x 64, two alliances of two on two coasts facing each other across a strait of
  islands; about 200 units of every kind, the map the load and save benchmarks measure.

The terrain comes from a seeded noise field shaped by hand-placed land and sea, so a rerun writes
the same files. The small map (duel.txt) is written by hand. Edit the layouts here, not the
generated sources, then run:

    /usr/bin/python3 tools/content/make_maps.py
    build/tools/content/mapc data tools/content/maps/*.txt
    build/tools/content/mkcheckfile data
"""
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from roster import COSTS, ROSTER, SHOPS  # noqa: E402

MAPS = os.path.join(HERE, "maps")
UNITS = {u["name"]: u for u in ROSTER}
TERRAIN_INDEX = {".": 0, "f": 1, ",": 2, "~": 3, "=": 4, "h": 5, "s": 6, "r": 7}
WATER = set(",~=p")


def neighbour(x, y, d):
    even = x % 2 == 0
    return [(x, y - 1), (x + 1, y - 1) if even else (x + 1, y), (x + 1, y) if even else (x + 1, y + 1),
            (x, y + 1), (x - 1, y) if even else (x - 1, y + 1), (x - 1, y - 1) if even else (x - 1, y)][d]


def hex_distance(x1, y1, x2, y2):
    def cube(x, y):
        q = x
        r = y - (x - (x & 1)) // 2
        return q, r, -q - r
    a, b = cube(x1, y1), cube(x2, y2)
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2]))


class Noise:
    """Smooth value noise on a lattice, summed over octaves; values about 0..1."""

    def __init__(self, seed, scale):
        self.rng = random.Random(seed)
        self.scale = scale
        self.grid = {}

    def lattice(self, i, j):
        if (i, j) not in self.grid:
            self.grid[(i, j)] = self.rng.random()
        return self.grid[(i, j)]

    def smooth(self, x, y):
        i, j = math.floor(x), math.floor(y)
        fx, fy = x - i, y - j
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = self.lattice(i, j) + (self.lattice(i + 1, j) - self.lattice(i, j)) * fx
        b = self.lattice(i, j + 1) + (self.lattice(i + 1, j + 1) - self.lattice(i, j + 1)) * fx
        return a + (b - a) * fy

    def __call__(self, x, y):
        total, amp, norm, f = 0.0, 1.0, 0.0, 1.0 / self.scale
        for _ in range(3):
            total += amp * self.smooth(x * f, y * f)
            norm += amp
            amp *= 0.5
            f *= 2.0
        return total / norm


class Layout:
    def __init__(self, name, width, height):
        self.name, self.w, self.h = name, width, height
        self.t = [["."] * width for _ in range(height)]
        self.o = [["."] * width for _ in range(height)]
        self.blocked = set()   # footprint cells nobody stands on
        self.taken = set()     # cells with a unit on the map
        self.shop_cells = {}   # own cell -> (type, owner)
        self.lines = []
        self.buildings = []
        self.units = []
        self.events = []
        self.next_unit_id = 100

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def terrain(self, field, sea_level, rng, forest, hills, swamp):
        for y in range(self.h):
            for x in range(self.w):
                v = field(x, y)
                if v < sea_level - 0.14:
                    c = "="
                elif v < sea_level - 0.05:
                    c = "~"
                elif v < sea_level:
                    c = ","
                elif v > 0.86 and rng.random() < 0.6:
                    c = "r"
                elif v > hills(x, y):
                    c = "h"
                elif forest(x, y) > 0.62:
                    c = "f"
                elif swamp(x, y) > 0.72 and v < sea_level + 0.08:
                    c = "s"
                else:
                    c = "."
                self.t[y][x] = c
        # Shallows along every shore, and no deep water right beside them.
        for depth, becomes in (("~=", ","), ("=", "~")):
            near = ".fhsr" if becomes == "," else ","
            marks = [(x, y) for y in range(self.h) for x in range(self.w) if self.t[y][x] in depth and any(
                self.inside(*n) and self.t[n[1]][n[0]] in near for n in (neighbour(x, y, d) for d in range(6)))]
            for x, y in marks:
                self.t[y][x] = becomes

    def clear_land(self, cx, cy, r, keep_forest=False):
        """Plains (or what was land) around a base, so it has room."""
        for y in range(self.h):
            for x in range(self.w):
                if hex_distance(x, y, cx, cy) <= r:
                    if self.t[y][x] in "rs" or self.t[y][x] in WATER or (self.t[y][x] == "f" and not keep_forest):
                        self.t[y][x] = "."

    def path(self, a, b, cost):
        """Cheapest land path between two cells (Dijkstra on the hex grid)."""
        import heapq
        best = {a: 0}
        came = {}
        heap = [(0, a)]
        while heap:
            d, c = heapq.heappop(heap)
            if c == b:
                break
            if d > best[c]:
                continue
            for k in range(6):
                n = neighbour(c[0], c[1], k)
                if not self.inside(*n):
                    continue
                step = cost(self.t[n[1]][n[0]])
                if step is None:
                    continue
                nd = d + step
                if nd < best.get(n, 1e9):
                    best[n] = nd
                    came[n] = c
                    heapq.heappush(heap, (nd, n))
        out = [b]
        while out[-1] != a:
            if out[-1] not in came:
                return []
            out.append(came[out[-1]])
        return out[::-1]

    def road(self, a, b):
        costs = {".": 1, "f": 3, "h": 4, "s": 6, "p": 1, ",": 12}
        for x, y in self.path(a, b, lambda c: costs.get(c)):
            if (x, y) in self.blocked or (x, y) in self.shop_cells:
                continue
            if self.t[y][x] == ",":  # a short crossing of shallows becomes a bridge
                self.t[y][x] = "p"
            elif self.t[y][x] != "p":
                self.o[y][x] = "#" if self.o[y][x] != "+" else "%"

    def building(self, kind, owner, x, y, bid, name, stock=0, builds=()):
        fp = SHOPS[kind][5]
        for d, _image, canmove in fp:
            c = (x, y) if d > 5 else neighbour(x, y, d)
            assert self.inside(*c), (self.name, kind, x, y)
            if self.t[c[1]][c[0]] in "rs" or (kind != "shipyard" and self.t[c[1]][c[0]] in WATER):
                self.t[c[1]][c[0]] = "."
            self.o[c[1]][c[0]] = "."
            if not canmove:
                self.blocked.add(c)
        if self.t[y][x] in WATER:
            self.t[y][x] = "."
        self.shop_cells[(x, y)] = (kind, owner)
        who = "none" if owner is None else str(owner)
        line = 'building %-10s owner %-4s at %d %d id %d' % (kind, who, x, y, bid)
        if stock:
            line += " stock %d" % stock
        line += ' name "%s"' % name
        if builds:
            line += " builds " + " ".join('"%s"' % b if " " in b else b for b in builds)
        self.buildings.append(line)

    def can_stand(self, name, x, y):
        u = UNITS[name]
        c = self.t[y][x]
        if (x, y) in self.blocked or (x, y) in self.taken or (x, y) in self.shop_cells:
            return False
        if c == "p":
            return "ground" in u["domain"]
        return COSTS[u["costs"]][TERRAIN_INDEX[c]] >= 0

    def place(self, name, owner, near, facing=0, hold=False, max_r=12, avoid=()):
        """Puts a unit on the nearest free cell it can stand on, ring by ring from `near`."""
        cx, cy = near
        for r in range(max_r + 1):
            ring = [(x, y) for y in range(max(0, cy - r - 1), min(self.h, cy + r + 2))
                    for x in range(max(0, cx - r - 1), min(self.w, cx + r + 2))
                    if hex_distance(x, y, cx, cy) == r]
            for x, y in sorted(ring, key=lambda c: (c[1], c[0])):
                if (x, y) not in avoid and self.can_stand(name, x, y):
                    return self.put(name, owner, x, y, facing, hold)
        raise SystemExit("%s: no room for a %s near %s" % (self.name, name, near))

    def put(self, name, owner, x, y, facing=0, hold=False, uid=None):
        if uid is None:
            uid = self.next_unit_id
            self.next_unit_id += 1
        self.taken.add((x, y))
        n = '"%s"' % name if " " in name else name
        line = "unit %-9s owner %d at %d %d id %d" % (n, owner, x, y, uid)
        if facing:
            line += " facing %d" % facing
        if hold:
            line += " hold"
        self.units.append(line)
        return (x, y), uid

    def cargo(self, name, owner, cell):
        """A unit put into the carrier standing on the cell."""
        n = '"%s"' % name if " " in name else name
        self.units.append("unit %-9s owner %d at %d %d id %d" % (n, owner, cell[0], cell[1], self.next_unit_id))
        self.next_unit_id += 1

    def write(self, header, players):
        rows = ["  " + "".join(self.t[y][x] + self.o[y][x] for x in range(self.w)) for y in range(self.h)]
        text = [header, ""] + players + ["", "terrain"] + rows + ["end", ""] + self.buildings + [""] + \
            self.units + [""] + self.events + [""]
        with open(os.path.join(MAPS, self.name + ".txt"), "w") as f:
            f.write("\n".join(text))
        print("maps/%s.txt: %d x %d, %d buildings, %d units" % (self.name, self.w, self.h, len(self.buildings),
                                                                len(self.units)))


LAND_FACTORY = ["alpha", "thistle", "bramble", "ferret", "dune runner", "badger", "bison", "anvil", "boulder",
                "torrent", "vane", "squall", "cinder", "lantern", "ember", "quarry", "mole", "rook", "bastion",
                "flint"]
NAVY = ["cormorant", "otter", "marlin", "ironclad", "narwhal", "warden", "glacier"]
AIR = ["tern", "heron", "gannet", "pelican", "delta", "drake", "condor", "sky eye"]


def crossroads():
    L = Layout("crossroads", 24, 24)
    rng = random.Random(24)
    base = Noise(11, 7.0)
    forest = Noise(12, 4.0)
    swamp = Noise(13, 3.0)
    hills = Noise(14, 5.0)

    def field(x, y):
        # A lake in the middle, open land in the corners, noise between.
        d = math.hypot(x - 11.5, (y - 11.5) * 1.15)
        lake = max(0.0, 1.0 - d / 5.2)
        return 0.55 + 0.45 * (base(x, y) - 0.5) - 0.75 * lake
    L.terrain(field, 0.36, rng, forest, lambda x, y: 0.50 + 0.30 * hills(x, y), swamp)
    corners = [(3, 3), (20, 3), (3, 20), (20, 20)]
    for cx, cy in corners:
        L.clear_land(cx, cy, 3)
    names = ["Northwest Works", "Northeast Works", "Southwest Works", "Southeast Works"]
    builds = ["alpha", "thistle", "bramble", "ferret", "badger", "bison", "boulder", "vane", "ember", "quarry", "mole",
              "rook"]
    for i, (cx, cy) in enumerate(corners):
        L.building("factory", i, cx, cy, i + 1, names[i], stock=30, builds=builds)
    # Neutral prizes on the roads between the players.
    prizes = [("powerplant", 11, 4, "North Dam"), ("powerplant", 12, 19, "South Dam"),
              ("workshop", 4, 12, "West Depot"), ("workshop", 19, 11, "East Depot")]
    for k, (kind, x, y, name) in enumerate(prizes):
        L.clear_land(x, y, 1, keep_forest=True)
        L.building(kind, None, x, y, 10 + k, name)
    ring = [corners[0], (11, 4), corners[1], (19, 11), corners[3], (12, 19), corners[2], (4, 12), corners[0]]
    for a, b in zip(ring, ring[1:]):
        L.road(neighbour(*a, 3), neighbour(*b, 3) if b in corners else neighbour(*b, 2))
    for x, y in [(8, 8), (15, 15)]:
        L.o[y][x] = "v" if L.t[y][x] == "." else L.o[y][x]
    facing = [2, 4, 1, 5]
    squads = ["alpha", "alpha", "thistle", "badger", "bison", "boulder", "vane", "ferret", "ember"]
    for i, (cx, cy) in enumerate(corners):
        for name in squads:
            L.place(name, i, (cx, cy), facing=facing[i])
        cell, _ = L.place("rook", i, (cx, cy), facing=facing[i])
        L.cargo("alpha", i, cell)
        # A helicopter over every base, and a patrol boat on the lake below it.
        L.place("heron", i, (cx, cy), facing=facing[i])
        L.place("cormorant", i, ((cx + 11) // 2 + 1, (cy + 11) // 2 + 1), facing=facing[i], max_r=6)
    for i in range(4):
        L.events.append("event player %d when turn 1 do text maps\\crossroads-%d" % (i, i))
    players = ["player %d human team %d energy 70 cursor %d %d view %d %d name \"%s\"" %
               (i, i, cx, cy, max(0, cx - 7), max(0, cy - 6), n)
               for i, ((cx, cy), n) in enumerate(zip(corners, ["Blue", "Green", "Yellow", "Red"]))]
    L.write("# Crossroads: four players in hot-seat, one in each corner of a lake, and the roads between them.\n"
            "# Written by make_maps.py; compile with build/tools/content/mapc data tools/content/maps/crossroads.txt\n\n"
            "title \"Crossroads\"\nkind hotseat", players)


def bodies(L, chars):
    """The connected bodies of cells whose terrain is one of `chars`, in reading order of their first cell."""
    seen = set()
    for y in range(L.h):
        for x in range(L.w):
            if (x, y) in seen or L.t[y][x] not in chars:
                continue
            body, todo = set(), [(x, y)]
            seen.add((x, y))
            while todo:
                c = todo.pop()
                body.add(c)
                for d in range(6):
                    n = neighbour(c[0], c[1], d)
                    if L.inside(*n) and n not in seen and L.t[n[1]][n[0]] in chars:
                        seen.add(n)
                        todo.append(n)
            yield body


def open_water(L):
    """The cells of the largest body of water ships can sail."""
    return max(bodies(L, ",~="), key=len, default=set())


def frontier():
    L = Layout("frontier", 64, 64)
    rng = random.Random(64)
    base = Noise(21, 9.0)
    forest = Noise(22, 5.0)
    swamp = Noise(23, 4.0)
    hills = Noise(24, 7.0)
    isles = Noise(25, 3.5)

    def field(x, y):
        # Two coasts, west and east, with a strait of islands between them running north to south.
        strait = 32 + 4 * math.sin(y / 9.0)
        d = abs(x - strait) / 13.0
        shore = min(1.0, d) ** 1.6
        islands = max(0.0, isles(x, y) - 0.56) * 3.2 * (1.0 - shore)
        return 0.16 + 0.58 * shore + 0.30 * (base(x, y) - 0.5) + islands
    L.terrain(field, 0.40, rng, forest, lambda x, y: 0.70 + 0.2 * hills(x, y), swamp)

    # Capitals, harbours and airfields of the four players: 0 and 1 on the west coast, 2 and 3 east.
    sides = [(0, 8, 12, 22, 10), (1, 8, 50, 22, 52), (2, 55, 12, 42, 11), (3, 55, 50, 42, 52)]
    for owner, fx, fy, hx, hy in sides:
        L.clear_land(fx, fy, 4)
    names = ["Westhold", "Southwatch", "Easthold", "Farmarch"]
    navy = ["cormorant", "otter", "marlin", "ironclad", "narwhal", "warden", "glacier"]
    air = ["tern", "heron", "gannet", "pelican", "delta", "drake", "condor", "sky eye"]
    bid = 1
    capitals = []
    for (owner, fx, fy, hx, hy), name in zip(sides, names):
        L.building("factory", owner, fx, fy, bid, name, stock=60, builds=LAND_FACTORY)
        capitals.append((bid, owner))
        bid += 1
        # The shipyard on the coast nearest the harbour spot: land beside the strait's own water, deep
        # enough for ships (a pond near the spot would keep them in).
        sea = open_water(L)
        yard = None
        for r in range(0, 16):
            for y in range(max(1, hy - r), min(L.h - 1, hy + r + 1)):
                for x in range(max(1, hx - r), min(L.w - 1, hx + r + 1)):
                    wet = [neighbour(x, y, d) for d in range(6)]
                    if yard is None and L.t[y][x] not in WATER and (x, y) not in L.shop_cells and \
                            (x, y) not in L.blocked and L.inside(*neighbour(x, y, 2)) and \
                            any(c in sea for c in wet):
                        yard = (x, y)
            if yard:
                break
        # A dredged harbour: ships leave the yard into water they can sail.
        for d in range(6):
            c = neighbour(yard[0], yard[1], d)
            if L.inside(*c) and L.t[c[1]][c[0]] == ",":
                L.t[c[1]][c[0]] = "~"

        L.building("shipyard", owner, yard[0], yard[1], bid, name + " Harbour", stock=40, builds=navy)
        bid += 1
        ax, ay = fx + (4 if fx < 32 else -4), fy + (5 if fy < 32 else -5)
        L.clear_land(ax, ay, 2)
        L.building("airfield", owner, ax, ay, bid, name + " Field", stock=40, builds=air)
        bid += 1
        L.road(neighbour(fx, fy, 3), neighbour(yard[0], yard[1], 4))
        L.road(neighbour(fx, fy, 3), neighbour(ax, ay, 3))
        sides[owner] = (owner, fx, fy, yard, (ax, ay))
    # Neutral power plants and depots along both coasts and on the larger islands.
    spots = [(16, 30, "powerplant"), (22, 20, "workshop"), (47, 33, "powerplant"), (41, 44, "workshop"),
             (10, 34, "bunker"), (54, 30, "bunker"), (30, 4, "powerplant"), (33, 60, "powerplant")]
    for x, y, kind in spots:
        if L.t[y][x] in WATER and kind in ("workshop", "bunker"):
            continue
        L.clear_land(x, y, 1, keep_forest=True)
        L.building(kind, None, x, y, bid, "%s %d" % (kind.capitalize(), bid))
        bid += 1
    L.road(neighbour(8, 12, 3), neighbour(8, 50, 0))
    L.road(neighbour(55, 12, 3), neighbour(55, 50, 0))
    L.road(neighbour(8, 12, 3), (16, 29))
    L.road(neighbour(55, 50, 0), (47, 34))
    for x, y in [(12, 24), (51, 40), (20, 44), (44, 18)]:
        if L.t[y][x] == ".":
            L.o[y][x] = "v"
    # The armies: about fifty units each.
    land = ["alpha", "alpha", "alpha", "thistle", "thistle", "bramble", "ferret", "dune runner", "badger", "badger",
            "bison", "bison", "anvil", "boulder", "torrent", "vane", "squall", "cinder", "lantern", "ember", "quarry",
            "mole", "bastion", "flint", "alpha", "thistle", "badger", "bison", "alpha", "bramble"]
    sea = ["cormorant", "cormorant", "marlin", "ironclad", "narwhal", "warden"]
    air_units = ["tern", "tern", "heron", "gannet", "delta", "drake", "condor", "sky eye"]
    for owner, fx, fy, yard, field_cell in sides:
        face = 2 if fx < 32 else 4
        for name in land:
            L.place(name, owner, (fx, fy), facing=face, hold=owner in (1, 3) and name in ("boulder", "torrent"), max_r=14)
        for _ in range(2):
            cell, _ = L.place("rook", owner, (fx, fy), facing=face, max_r=14)
            L.cargo("alpha", owner, cell)
        for name in sea:
            L.place(name, owner, neighbour(*yard, 2), facing=face, max_r=16)
        cell, _ = L.place("otter", owner, neighbour(*yard, 2), facing=face, max_r=16)
        L.cargo("bison", owner, cell)
        L.cargo("alpha", owner, cell)
        cell, _ = L.place("glacier", owner, neighbour(*yard, 2), facing=face, max_r=16)
        L.cargo("tern", owner, cell)
        for name in air_units:
            L.place(name, owner, field_cell, facing=face, max_r=10)
        cell, _ = L.place("pelican", owner, field_cell, facing=face, max_r=10)
        L.cargo("alpha", owner, cell)
    for owner in range(4):
        L.events.append("event player %d when turn 1 do text maps\\frontier-%d" % (owner, owner))
    for cap, owner in capitals:
        for enemy in ((2, 3) if owner < 2 else (0, 1)):
            L.events.append("event player %d when captured %d do win" % (enemy, cap))
    players = []
    for (owner, fx, fy, yard, field_cell), name in zip(sides, ["Blue", "Green", "Yellow", "Red"]):
        kind = "human" if owner == 0 else "computer"
        team = 0 if owner < 2 else 1
        players.append("player %d %-8s team %d energy 120 cursor %d %d view %d %d name \"%s\"" %
                       (owner, kind, team, fx, fy, max(0, fx - 7), max(0, fy - 6), name))
    L.write("# Frontier: two alliances on two coasts across a strait of islands; about 200 units.\n"
            "# Written by make_maps.py; compile with build/tools/content/mapc data tools/content/maps/frontier.txt\n\n"
            "title \"Frontier\"\nkind single hotseat", players)


def main():
    os.makedirs(MAPS, exist_ok=True)
    crossroads()
    frontier()


if __name__ == "__main__":
    main()
