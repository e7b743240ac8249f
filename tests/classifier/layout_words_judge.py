# A naive model of the layout words of a page: the reading order of its lines, down the left column of the text
# block, and the seven letters of each line's word. It reads one case a line on standard input:
#   L|Z resolution image-height edges-cleared kept-bottom
#   n, then n x (left top right bottom), and for Z: z, then z x (left top right bottom type)
# L orders letter lines, Z orders flow and table zones holding decomposition lines. For each case it prints the
# result code, then the words.
import math
import sys

NO_TEXT = '313602'

INT_MAX = 2147483647
def cdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q

def stats(lines):
    if lines:
        bl = min(r[0] for r in lines); bt = min(r[1] for r in lines)
        br = max(r[2] for r in lines); bb = max(r[3] for r in lines)
    else:
        bl, bt, br, bb = INT_MAX, INT_MAX, 0, 0
    heights = [0]*20000; indents = [0]*20000; gaps = [0]*20000
    rights = [0]*max(0, 2*br)
    for i, r in enumerate(lines):
        h = r[3]-r[1]
        if 0 <= h <= 19999: heights[h] += 1
        ind = r[0]-bl
        if 1 <= ind <= 19999: indents[ind] += 1
        if i >= 1:
            g = r[1]-lines[i-1][3]
            if 1 <= g <= 19999: gaps[g] += 1
        if r[2] > cdiv(br, 2) and r[2] < 20000: rights[r[2]] += 1
    first = -1
    for k in range(2000):
        if indents[k] >= 2: first = k; break
    M = None
    p = br
    while p >= 3:
        if rights[p-2]+rights[p-1]+rights[p] >= 3: M = p; break
        p -= 1
    if M is None: M = br
    if M < cdiv(3*br, 4): M = br
    mh = 1999; best = 0
    for i in range(2000):
        if heights[i] >= best and heights[i] > 0: mh = i; best = heights[i]
    if best == 0: mh = 1999
    mg = -1; best = 0
    for i in range(2000):
        if gaps[i] > best: mg = i; best = gaps[i]
    return dict(I=first, h=mh, g=mg, M=M), (bl, bt, br, bb)

class Rec:
    def __init__(s, rect, items):
        s.assigned = 0; s.order = 2000; s.end = 0; s.start = 0; s.rect = rect; s.items = items

def start(recs, x, T):
    first = None
    for i, r in enumerate(recs):
        if r.rect[0]-x < T and (first is None or r.rect[1] < recs[first].rect[1]): first = i
    if first is None: first = 0
    r = recs.pop(first); recs.insert(0, r)
    r.assigned = 1; r.order = 0

def finish(recs, nxt):
    recs.sort(key=lambda r: r.order)
    for r in recs:
        if r.order == 2000: r.order = nxt; nxt += 1

def order_zones(lines, recs):
    st, blk = stats(lines)
    st['g'] = max(st['g'], 5)
    x, y = blk[0], blk[1]; W = blk[2]-blk[0]
    recs[:] = [r for r in recs if r.items]
    if not recs: return None
    T = cdiv(2*W, 5)
    inb = lambda r: r.rect[0]-x < T
    start(recs, x, T)
    P = recs[0].rect
    nxt, retries, A, best, D = 1, 0, 1, -1, 100000
    i = 0
    while i < len(recs) and inb(recs[i]):
        A = A and recs[i].assigned
        for j in range(i+1, len(recs)):
            c = recs[j]
            if not c.assigned and inb(c) and c.rect[1] > P[1]:
                d = int(math.trunc(math.sqrt((c.rect[0]-P[0])**2 + (c.rect[1]-P[3])**2)))
                if d < D: best = j; D = d
        if best >= 0:
            recs[best].assigned = 1; recs[best].order = nxt; nxt += 1
            P = recs[best].rect; best = -1; D = 10000; i += 1
        else:
            if retries > 4 or A == 1: i += 1
            else:
                i = 0; P = recs[0].rect; retries += 1; A = 1; best = -1; D = 10000
    last = nxt-1
    finish(recs, nxt)
    return st, blk, last

def topmost(recs, x, b):
    pick = -1
    for i, r in enumerate(recs):
        if not r.assigned and r.rect[0]-x < b:
            if pick < 0 or r.rect[1] < recs[pick].rect[1]-20: pick = i
    return pick

def order_lines(lines, recs):
    st, blk = stats(lines)
    st['g'] = max(st['g'], 5)
    x = blk[0]; W = blk[2]-blk[0]
    if not recs: return None
    T = cdiv(2*W, 5)
    start(recs, x, T)
    recs[0].start = 1
    L = recs[-1].rect
    P = recs[0].rect; c = cdiv(P[0]+P[2], 2)
    nxt, best, D = 1, -1, 100000.0
    cur = 0; i = 0
    n = len(recs)
    state = 'band'
    while True:
        if state == 'band':
            if not (recs[cur].rect[0]-x < T):
                # No follower is looked for from outside the band: move on as after a failed chain start.
                if recs[cur].rect != L: cur += 1
                state = 'end'; continue
            state = 'follow'
        if state == 'follow':
            for j in range(i+1, n):
                r = recs[j]
                if not r.assigned and r.rect[0]-x < T and r.rect[1] > P[3]:
                    dy = r.rect[1]-P[3]; dl = r.rect[0]-P[0]; dr = r.rect[2]-P[2]
                    dc = cdiv(r.rect[0]+r.rect[2], 2) - c
                    d1 = math.trunc(math.sqrt(dc*dc + 25.0*dy*dy))
                    d2 = math.trunc(math.sqrt(dy*dy + 25.0*dl*dl))
                    d3 = math.trunc(math.sqrt(dr*dr + 25.0*dy*dy))
                    if d1 < D or d2 < D or d3 < D: best = j; D = min(d1, d2, d3)
            if best >= 0 and D < 350.0:
                b = recs[best]; b.assigned = 1; b.order = nxt; nxt += 1
                P = b.rect; c = cdiv(P[0]+P[2], 2); cur = i = best; best = -1; D = 10000.0
                state = 'end'; continue
            J = topmost(recs, x, cdiv(2*W, 5))
            if J < 0: J = topmost(recs, x, W)
            if J >= 0:
                recs[cur].end = 1
                r = recs[J]; r.assigned = 1; r.start = 1; r.order = nxt; nxt += 1
                P = r.rect; c = cdiv(P[0]+P[2], 2); cur = i = J; T = W; best = -1; D = 10000.0
                if r.rect[0]-x < T: state = 'follow'; continue
                state = 'end'; continue
            if recs[cur].rect != L: cur += 1
            state = 'end'
        if state == 'end':
            if nxt >= n-1 or recs[cur].rect == L: break
            state = 'band'
    finish(recs, nxt)
    recs[-1].end = 1
    return st, blk, 0

def encode(recs, lines, st, blk, last, source, res, imgH, edges, kept):
    H = 3508 if not edges else 3508 + kept - imgH
    T1 = cdiv(H*res, 900); T2 = cdiv(cdiv(H*res, 300)*2, 3)
    I, h, g, M = st['I'], st['h'], st['g'], st['M']
    x, y = blk[0], blk[1]; W = blk[2]-blk[0]
    h15 = cdiv(60*h, 40); S = M-(x+I)-h
    words = []; p = None
    for ri, rec in enumerate(recs):
        for k, it in enumerate(rec.items):
            r = lines[it]
            if rec.start: p = None
            if source == 'L':
                n = None if rec.end else lines[recs[ri+1].items[0]]
            else:
                if k+1 < len(rec.items): n = lines[rec.items[k+1]]
                elif rec.order == last or rec.order >= len(recs)-1: n = None
                else: n = lines[recs[ri+1].items[0]]
            d = r[1]-y
            c1 = '1' if d <= T1 else '2' if d <= T2 else '3'
            e = r[0]-x-I
            c2 = 'E' if e < cdiv(S, 4) else 'C' if e < cdiv(S, 2) else 'D' if e < cdiv(3*S, 4) else 'R'
            c3 = 'A' if p is None else ('A' if abs(r[0]-p[0]) > h else 'I')
            w = r[2]-r[0]
            c4 = 'L' if w > cdiv(25*W, 40) else 'M' if w > cdiv(15*W, 40) else 'S' if w > cdiv(W, 8) else 'X'
            c5 = 'H' if r[3]-r[1] > h15 else 'N'
            c6 = 'S' if p is None else ('S' if abs(r[1]-p[3]) > 4*g else 'B')
            c7 = 'S' if n is None else ('S' if abs(n[1]-r[3]) > 4*g else 'B')
            words.append(c1+c2+c3+c4+c5+c6+c7)
            p = r
    return words

def run(case):
    src, res, imgH, edges, kept, lines, zones = case
    if src == 'L':
        recs = [Rec(l, [i]) for i, l in enumerate(lines)]
        o = order_lines(lines, recs)
    else:
        recs = []
        for z in zones:
            if z[4] in (0, 1):
                inside = [i for i, l in enumerate(lines)
                          if l[0] >= z[0] and l[1] >= z[1] and l[2] <= z[2] and l[3] <= z[3]]
                recs.append(Rec(z[:4], inside))
        o = order_zones(lines, recs)
    if o is None: return NO_TEXT
    return ' '.join(['0'] + encode(recs, lines, o[0], o[1], o[2], src, res, imgH, edges, kept))


def parse(row):
    v = row.split()
    src = v[0]
    res, imgH, edges, kept, n = map(int, v[1:6])
    nums = list(map(int, v[6:]))
    lines = [tuple(nums[4*i:4*i+4]) for i in range(n)]
    zones = []
    if src == 'Z':
        rest = nums[4*n:]
        zones = [tuple(rest[1+5*i:6+5*i]) for i in range(rest[0])]
    return (src, res, imgH, edges, kept, lines, zones)

if __name__ == '__main__':
    for row in sys.stdin:
        if row.strip(): print(run(parse(row)))
