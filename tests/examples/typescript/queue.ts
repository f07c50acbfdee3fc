// A small queue of jobs with priorities.
import { EventEmitter } from "events";

export interface Job {
  readonly id: number;
  name: string;
  priority?: number;
}

type Listener = (job: Job) => void;

const MAX_JOBS = 100;

export class JobQueue extends EventEmitter {
  private jobs: Job[] = [];

  push(job: Job): boolean {
    if (this.jobs.length >= MAX_JOBS) {
      return false;
    }
    this.jobs.push(job);
    this.emit("added", job);
    return true;
  }

  next(): Job | undefined {
    return this.jobs.sort((a, b) => (b.priority ?? 0) - (a.priority ?? 0)).shift();
  }
}

const queue = new JobQueue();
queue.push({ id: 1, name: `build ${0x10}` });
console.log(queue.next()?.name, null, true);
