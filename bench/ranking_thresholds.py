#!/usr/bin/env python3
"""Chooses the thresholds of the content rule of sureness (ranking/Sureness.h) so that they hold
on collections they were not chosen on, and prints how each collection fares with thresholds
chosen on the others alone.

Input: the signals that `build/dev/bench/ranking_accuracy --signals FILE` writes (one "doc" line
per online document: the Inbox's first row and the ranking's suggestions with their content
evidence). For each rule of the grid the Inbox is replayed as the application arranges it: a
suggestion sure on content goes first and is preselected; otherwise the first row stays as it
was shown, preselected when it is sure.

A rule is sure on content when
    fit >= F,  lead >= L + K * rivalCloseness,  wordsLead >= W  (W > 0: it leads on shared words)

Choosing on a set of collections: of the rules right when sure at least NEED of the time on every
collection of the set where they are sure on 2 % or more of the documents, those within SLACK of
the largest mean share of sure documents are kept, and the strictest of them (highest F, then L,
then W) is taken: a threshold that the set does not test is not lowered on its account.

Run: python3 bench/ranking_thresholds.py SIGNALS [--need 0.95] [--slack 0.05]
"""

import argparse
import csv
import itertools
from collections import defaultdict


def load(path):
    """Per collection, the documents: truth, shown first row (folder, has evidence, evidence) and
    the suggestions (folder, evidence), evidence being (fit, lead, wordsLead, rivalCloseness)."""
    documents = defaultdict(list)
    with open(path, newline="") as stream:
        for row in csv.reader(stream, delimiter="\t"):
            if row[1] != "doc":
                continue
            rest = row[10:]
            suggestions = [(rest[i], tuple(map(float, rest[i + 2:i + 6])))
                           for i in range(0, len(rest), 6)]
            documents[row[0]].append({
                "truth": row[3], "shown": row[4], "shownHasEvidence": row[5] == "1",
                "shownEvidence": tuple(map(float, row[6:10])), "suggestions": suggestions})
    return documents


def sure(evidence, rule):
    fit, lead, words_lead, closeness = evidence
    least_fit, least_lead, least_words_lead, per_closeness = rule
    return (fit >= least_fit and lead >= least_lead + per_closeness * closeness
            and words_lead >= least_words_lead)


def inbox(documents, rule):
    """(documents, sure, right when sure, first row right) with the Inbox replayed under `rule`."""
    count = sure_count = sure_right = right = 0
    for d in documents:
        first = d["shown"]
        is_sure = d["shownHasEvidence"] and sure(d["shownEvidence"], rule)
        for folder, evidence in d["suggestions"]:
            if sure(evidence, rule):
                first, is_sure = folder, True
                break
        count += 1
        sure_count += is_sure
        sure_right += is_sure and first == d["truth"]
        right += first == d["truth"]
    return count, sure_count, sure_right, right


def grid():
    fits = [x / 100 for x in range(20, 46)]
    leads = [x / 1000 for x in range(0, 121, 5)]
    words_leads = [x / 100 for x in range(1, 9)]
    per_closeness = [0, 0.05, 0.1, 0.15, 0.2]
    return list(itertools.product(fits, leads, words_leads, per_closeness))


def choose(table, collections, rules, need, slack):
    def right_share(c, rule):
        count, sure_count, sure_right, _ = table[c][rule]
        return sure_right / sure_count if sure_count * 50 >= count else 1.0

    def sure_share(rule):
        return sum(table[c][rule][1] / table[c][rule][0] for c in collections) / len(collections)

    feasible = [r for r in rules if all(right_share(c, r) >= need for c in collections)]
    best = max(sure_share(r) for r in feasible)
    near = [r for r in feasible if sure_share(r) >= (1 - slack) * best]
    return max(near)


def percent(part, whole):
    return f"{100 * part / whole:5.1f} %" if whole else "    -  "


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("signals")
    parser.add_argument("--need", type=float, default=0.95)
    parser.add_argument("--slack", type=float, default=0.05)
    arguments = parser.parse_args()

    documents = load(arguments.signals)
    collections = sorted(documents)
    rules = grid()
    table = {c: {r: inbox(documents[c], r) for r in rules} for c in collections}

    print("rule: fit >= F, lead >= L + K x rival closeness, shared-words lead >= W")
    print(f"{'chosen on':42} {'checked on':10} {'F, L, W, K':24} {'sure':>7} {'right':>8} "
          f"{'top-1':>7}")
    for held_out in collections:
        chosen_on = [c for c in collections if c != held_out]
        rule = choose(table, chosen_on, rules, arguments.need, arguments.slack)
        count, sure_count, sure_right, right = table[held_out][rule]
        print(f"{', '.join(chosen_on):42} {held_out:10} {str(rule):24} "
              f"{percent(sure_count, count)} {percent(sure_right, sure_count)} "
              f"{percent(right, count)}")
    rule = choose(table, collections, rules, arguments.need, arguments.slack)
    print(f"\nchosen on all: F, L, W, K = {rule}")
    for c in collections:
        count, sure_count, sure_right, right = table[c][rule]
        print(f"  {c:10} sure {percent(sure_count, count)}, right when sure "
              f"{percent(sure_right, sure_count)}, the Inbox's first row right "
              f"{percent(right, count)}")


if __name__ == "__main__":
    main()
