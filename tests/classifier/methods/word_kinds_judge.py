"""A naive model of the two word kinds, written apart from the library: the Bayes word statistics, their selection
and scores, and the Winnow weights and decisions.

Input (standard input, one item per line):
  laplace <alpha>
  limit <words per class, -1 for automatic>
  class                        starts a class; its training documents follow
  doc <words> || <tokens>      a training document: its words, then the tokens of its word results
  test <words>                 a document to classify
Output: per test document one line "bayes <score per class>", one line "winnow <best> <probability per class>".
"""

import math
import sys


def code_units(word):
    return word.encode("utf-16-be")


def train_words(classes, limit):
    """Word list, class entries and the used words, as the Bayes training builds them."""
    distinct = set()
    for documents in classes:
        for words, tokens in documents:
            if words:
                distinct.update(words)
                distinct.update(tokens)
    listed = sorted(distinct, key=code_units)
    index = {w: i for i, w in enumerate(listed)}
    entries = []  # per class: dict index -> [t, d]
    for documents in classes:
        sums = {}
        for words, tokens in documents:
            counts = {}
            for w in words + tokens:
                if w in index:
                    counts[index[w]] = counts.get(index[w], 0) + 1
            for i, n in counts.items():
                entry = sums.setdefault(i, [0, 0])
                entry[0] += n
                entry[1] += 1
        entries.append(sums)
    if limit == -1:
        limit = int(min(max(0.02 * len(listed), 50), 10000))
    used = [False] * len(listed)
    orders, selected, nexts = [], [], []
    for sums in entries:
        # Documents, then occurrences, descending; equal words keep the word list's order.
        order = sorted(sums, key=lambda i: (-sums[i][1], -sums[i][0], i))
        chosen = set(order[:limit])
        for i in chosen:
            used[i] = True
        orders.append(order)
        selected.append(chosen)
        nexts.append(min(limit, len(order)))
    # Words that the first two classes both chose leave every class; each class takes its next word instead.
    if len(classes) >= 2:
        removed = set()
        while True:
            shared = next((i for i in orders[0] if i in selected[0] and i in selected[1]), None)
            if shared is None:
                break
            removed.add(shared)
            used[shared] = False
            for chosen in selected:
                chosen.discard(shared)
            for c, order in enumerate(orders):
                p = nexts[c]
                while p < len(order) and order[p] in removed:
                    p += 1
                after = p + 1 if p < len(order) else len(order)
                if after < len(order):
                    selected[c].add(order[p])
                    used[order[p]] = True
                nexts[c] = after
    return listed, entries, used


def bayes_scores(classes, listed, entries, used, laplace, words):
    vocabulary = [i for i in range(len(listed)) if used[i]]
    place = {listed[i]: j for j, i in enumerate(vocabulary)}
    counts = [0] * len(vocabulary)
    for w in words:
        if w in place:
            counts[place[w]] += 1
    total = sum(len(documents) for documents in classes)
    scores = []
    for documents, sums in zip(classes, entries):
        occurrences = sum(t for t, _ in sums.values())
        denominator = occurrences + len(vocabulary) * laplace
        score = math.log(len(documents) / total) if documents else -math.inf
        for j, i in enumerate(vocabulary):
            if counts[j]:
                t = sums[i][0] if i in sums else 0
                score += counts[j] * math.log((t + laplace) / denominator)
        scores.append(score)
    return scores


def winnow_train(classes, listed, used):
    vocabulary = [listed[i] for i in range(len(listed)) if used[i]]
    place = {w: j for j, w in enumerate(vocabulary)}
    size = len(vocabulary) + 200
    theta = 200 if size < 400 else size // 400 * 200
    rounds = 10 if len(classes) <= 5 else 20
    weights = [[1.0] * len(vocabulary) for _ in classes]
    present = [[sorted({place[w] for w in words if w in place}) if words else None for words, _ in documents]
               for documents in classes]
    for _ in range(rounds):
        changed = False
        for p in range(max(len(documents) for documents in classes)):
            for c, documents in enumerate(present):
                if p >= len(documents) or documents[p] is None:
                    continue
                for k, w in enumerate(weights):
                    for _update in range(6):
                        s = 0.0
                        for j in documents[p]:
                            s += w[j]
                        if s == 0 or (s >= theta if k == c else s <= theta):
                            break
                        for j in documents[p]:
                            w[j] *= 1.5 if k == c else 0.8
                        changed = True
        if not changed:
            break
    return vocabulary, weights, theta


def winnow_classify(vocabulary, weights, theta, words):
    place = {w: j for j, w in enumerate(vocabulary)}
    present = sorted({place[w] for w in words if w in place})
    if not present:
        return -1, []
    sums = []
    for w in weights:
        s = 0.0
        for j in present:
            s += w[j]
        sums.append(s)
    votes = [0] * len(sums)
    for c, s in enumerate(sums):
        if s > theta:
            votes[c] += 1
        else:
            for other in range(len(sums)):
                if other != c:
                    votes[other] += 1
    ranked = sorted(range(len(votes)), key=lambda c: (-votes[c], c))
    if len(ranked) == 1 or votes[ranked[0]] != votes[ranked[1]]:
        best = ranked[0]
        top = sums[best]
        probs = [min(100.0, max(0.0, 100.0 * s / top)) for s in sums] if top != 0 else sums
        return best, probs
    by_sum = sorted(range(len(sums)), key=lambda c: (-sums[c], c))
    top = sums[by_sum[0]]
    second = sums[by_sum[1]]
    best = by_sum[0]
    if top > second + 200.0:
        probs = [min(54.0, max(0.0, 54.0 * s / top)) for s in sums]
    else:
        probs = [min(10.0, 10.0 * s / top) for s in sums]
    probs[best] += 1.0
    return best, probs


def main():
    laplace, limit = 1.0, -1
    classes, tests = [], []
    for line in sys.stdin:
        kind, _, rest = line.rstrip("\n").partition(" ")
        if kind == "laplace":
            laplace = float(rest)
        elif kind == "limit":
            limit = int(rest)
        elif kind == "class":
            classes.append([])
        elif kind == "doc":
            words, _, tokens = rest.partition("||")
            classes[-1].append((words.split(), tokens.split()))
        elif kind == "test":
            tests.append(rest.split())
    listed, entries, used = train_words(classes, limit)
    vocabulary, weights, theta = winnow_train(classes, listed, used)
    for words in tests:
        print("bayes " + " ".join(repr(s) for s in bayes_scores(classes, listed, entries, used, laplace, words)))
        best, probs = winnow_classify(vocabulary, weights, theta, words)
        print("winnow %d " % best + " ".join(repr(p) for p in probs))


main()
